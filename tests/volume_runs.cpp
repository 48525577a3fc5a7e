/*
 * Runs a recovery program on a saved volume with wiped FATs, and cuts its printed output down to
 * what follows the report.
 */
#include "tests/volume_runs.h"

const std::string BANNER =
    "\r\nRecover Fat 16 Files\r\nWritten by the fatfetch and recover developers\r\n2026\r\n\r\n";

RUNRESULT FETCH(const std::string& PROGRAM, VOLUME V, const std::string& FOLDER,
                const std::string& PATH, const std::string& OUTPUT) {
  // V is a copy, so the caller's volume keeps its FATs.
  WIPEFATS(V);
  SAVEVOLUME(V, FOLDER + "/v.img");
  return RUN(PROGRAM, {"--drive", "C=v.img", PATH, OUTPUT}, FOLDER);
}

std::string AFTERREPORT(const RUNRESULT& R) {
  const std::string RULE = std::string(59, '-') + "\r\n";
  const size_t AT = R.OUT.find(RULE);
  return AT == std::string::npos ? R.OUT : R.OUT.substr(AT + RULE.size());
}
