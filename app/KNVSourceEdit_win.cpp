// Program entry: initialise the application, title it, create the main window and run the
// event loop until the exit sequence ends it.
#include "toolkit/Application.h"
#include "toolkit/Dialogs.h"
#include "toolkit/win32/CodePageNotice.h"
#include "toolkit/win32/Guard.h"
#include "ui/MainForm.h"
#include "ui/ModalSeam.h"

#include <exception>
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    using namespace knv;
    try {
        Application.Initialize();
        Application.SetTitle("KNVUtil");
        // Source texts are read as single bytes: say once where the system's code page differs.
        if (const std::string note = win32::MultiByteCodePageNotice(GetACP()); !note.empty())
            ShowMessage(note);
        TfrmMain frmMain(RealModalSeam());
        Application.CreateForm(frmMain);
        Application.Run();
    } catch (...) {
        // Only start-up can get here (handlers are caught where they run): say why, then end.
        win32::ReportException(std::current_exception());
        return 1;
    }
    return 0;
}
