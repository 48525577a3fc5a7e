#include "inventory/record.h"

#include "dirent/name_rules.h"
#include "recovery/path_parser.h"

std::string ENTRYPATH(const INVENTORY& ALL, const ENTRYRECORD& ENTRY) {
  std::vector<const ENTRYRECORD*> CHAIN;
  for (const ENTRYRECORD* AT = &ENTRY; AT;
       AT = AT->PARENT < 0 ? nullptr : &ALL.ENTRIES[size_t(AT->PARENT)])
    CHAIN.push_back(AT);
  const ENTRYRECORD& TOP = *CHAIN.back();
  std::string PATH;
  if (ALL.TOP >= 0 && &TOP == &ALL.ENTRIES[size_t(ALL.TOP)]) {
    PATH = ALL.TOPPATH;
  } else {
    PATH = std::string(1, ALL.DRIVE) + ":\\" + (TOP.FOUNDFOLDER ? "FOUND.000\\" : "") + TOP.NAME;
  }
  for (size_t I = CHAIN.size() - 1; I-- > 0;) PATH += "\\" + CHAIN[I]->NAME;
  return PATH;
}

bool ENTRYFETCH(const INVENTORY& ALL, const ENTRYRECORD& ENTRY, std::string& PATH) {
  PATH.clear();
  std::vector<const ENTRYRECORD*> CHAIN;
  const ENTRYRECORD* AT = &ENTRY;
  while (AT->FETCH == THROUGHFOLDER) {
    CHAIN.push_back(AT);
    AT = &ALL.ENTRIES[size_t(AT->PARENT)];
  }
  if (AT->FETCH == NOFETCH) return false;
  PATH = AT->FETCH == ASTYPED ? ALL.TOPPATH
         : std::string(1, ALL.DRIVE) + ":\\" + (AT->FETCH == THROUGHFOUND ? "FOUND.000\\" : "") +
               AT->NAME;
  for (size_t I = CHAIN.size(); I-- > 0;) PATH += "\\" + CHAIN[I]->NAME;
  return true;
}

bool TYPEABLE(const std::string& NAME) {
  if (NAME.empty() || NAME.find(' ') != std::string::npos) return false;
  std::string UPPER = NAME;
  UPPERCASE(UPPER);
  return UPPER == NAME;
}

void VISITENTRIES(const INVENTORY& ALL, const std::function<void(const ENTRYRECORD&)>& VISIT) {
  for (const int32_t INDEX : ALL.ORDER) VISIT(ALL.ENTRIES[size_t(INDEX)]);
}
