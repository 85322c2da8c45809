// journal_writer PATH EVENT: writes journal steps to PATH until the process is ended, and sets the
// named event EVENT once the first step is on the disk. The Windows test of a process killed in
// the middle of a write starts it and ends it with TerminateProcess.
#include <windows.h>

#include "JournalWriter.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    HANDLE started = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[2]);
    if (!started) return 3;
    knv::test::WriteStepsUntilEnded(argv[1], [&] { SetEvent(started); });
}
