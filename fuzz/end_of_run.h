#pragma once
// In the fuzzer's build a run ends by this exception instead of ending the process, so that the
// next input can run: what an error stop or the help text would do, carried back to the harness.

struct ENDOFRUN {
  int STATUS;  // the exit status the program would have ended with
};
