#include "inventory/record.h"

#include "dirent/name_rules.h"
#include "inventory/text_forms.h"
#include "recovery/path_parser.h"

// The path of ENTRY with each element's name by NAMEOF.
static std::string PATHBY(const INVENTORY& ALL, const ENTRYRECORD& ENTRY,
                          const std::function<const std::string&(const ENTRYRECORD&)>& NAMEOF) {
  std::vector<const ENTRYRECORD*> CHAIN;
  for (const ENTRYRECORD* AT = &ENTRY; AT;
       AT = AT->PARENT < 0 ? nullptr : &ALL.ENTRIES[size_t(AT->PARENT)])
    CHAIN.push_back(AT);
  const ENTRYRECORD& TOP = *CHAIN.back();
  std::string PATH;
  if (ALL.TOP >= 0 && &TOP == &ALL.ENTRIES[size_t(ALL.TOP)]) {
    PATH = ALL.TOPPATH;
  } else {
    PATH = std::string(1, ALL.DRIVE) + ":\\" + (TOP.FOUNDFOLDER ? "FOUND.000\\" : "") + NAMEOF(TOP);
  }
  for (size_t I = CHAIN.size() - 1; I-- > 0;) PATH += "\\" + NAMEOF(*CHAIN[I]);
  return PATH;
}

std::string ENTRYPATH(const INVENTORY& ALL, const ENTRYRECORD& ENTRY) {
  return PATHBY(ALL, ENTRY, [](const ENTRYRECORD& E) -> const std::string& { return E.NAME; });
}

std::string WITHCASE(const ENTRYRECORD& ENTRY, const std::string& NAME) {
  std::string CASED = NAME;
  for (size_t I = 0; I < CASED.size(); ++I)
    if ((ENTRY.CASEBITS & (I < ENTRY.BASELENGTH ? 0x08 : 0x10)) && CASED[I] >= 'A' &&
        CASED[I] <= 'Z')
      CASED[I] = static_cast<char>(CASED[I] + 32);
  return CASED;
}

std::string ENTRYPATHCASED(const INVENTORY& ALL, const ENTRYRECORD& ENTRY) {
  std::vector<std::pair<const ENTRYRECORD*, std::string>> CASED;
  for (const ENTRYRECORD* AT = &ENTRY; AT;
       AT = AT->PARENT < 0 ? nullptr : &ALL.ENTRIES[size_t(AT->PARENT)])
    CASED.push_back({AT, WITHCASE(*AT, AT->NAME)});
  return PATHBY(ALL, ENTRY, [&](const ENTRYRECORD& E) -> const std::string& {
    for (const auto& C : CASED)
      if (C.first == &E) return C.second;
    return E.NAME;
  });
}

std::string PERSONNAME(const ENTRYRECORD& ENTRY) {
  if (!ENTRY.LONGNAME.empty()) return ENTRY.LONGNAME;
  return SHORTNAMETEXT(WITHCASE(ENTRY, ENTRY.SHOWN.empty() ? ENTRY.NAME : ENTRY.SHOWN));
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
