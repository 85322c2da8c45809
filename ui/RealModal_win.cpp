// The modal seam of the real program: the toolkit's message boxes, the shell's folder picker, file
// dialogs and document launcher, and the application object's Terminate.
#include "shell/FileDialogs.h"
#include "shell/FolderPicker.h"
#include "shell/ShellOpen.h"
#include "toolkit/Application.h"
#include "toolkit/Dialogs.h"
#include "toolkit/win32/Handles.h"
#include "ui/MainForm.h"
#include "ui/ModalSeam.h"
#include "ui/PreviewDialog_win.h"
#include "ui/ReplaceDialog_win.h"
#include "ui/SimilarDialog_win.h"

namespace knv {

namespace {

// Holds no state: each override hands its arguments on to a free function or the application
// object and returns what that returns.
class TRealModalSeam final : public TModalSeam {
  public:
    // The knv:: is needed: inside the class the bare name finds this member first, so the call
    // would go round in itself without end. ShellOpen needs it for the same reason.
    void ShowMessage(const std::string& text) override { knv::ShowMessage(text); }
    void ShowPathMessage(const std::string& before, const TSystemPath& path,
                         const std::string& after) override {
        knv::ShowMessage(before, path, after);
    }
    TModalResult Confirm(const std::string& text) override { return MessageDlgConfirm(text); }
    TModalResult AskYesNo(const std::string& text, TModalResult defaultButton) override {
        return MessageDlgYesNo(text, defaultButton);
    }
    bool BrowseForFolder(TfrmMain& owner, const std::string& title, const std::string& initial,
                         std::string& result) override {
        // The owner form is turned into its window handle here, because the picker and the two
        // file dialogs take a handle. The dialogs of this program further down take the form
        // itself.
        return knv::BrowseForFolder(win32::HandleOf(owner), title, initial, result);
    }
    std::string ShellOpen(const std::string& fileName, const std::string& program,
                          bool showMessage) override {
        return knv::ShellOpen(fileName, program, showMessage);
    }
    void Terminate() override { Application.Terminate(); }
    bool SaveFileName(TfrmMain& owner, const std::string& title, const std::string& folder,
                      const std::string& fileName, std::string& path) override {
        return SaveFileDialog(win32::HandleOf(owner), title, folder, fileName, path);
    }
    bool OpenFileName(TfrmMain& owner, const std::string& title, const std::string& folder,
                      std::string& path) override {
        return OpenFileDialog(win32::HandleOf(owner), title, folder, path);
    }
    void SimilarSources(TfrmMain& owner, TSimilarModel& model) override {
        ShowSimilarDialog(owner, model);
    }
    void ReplaceDialog(TfrmMain& owner, TReplaceModel& model) override {
        ShowReplaceDialog(owner, model);
    }
    void PreviewDialog(TfrmMain& owner, TPreviewModel& model) override {
        ShowPreviewDialog(owner, model);
    }
};

} // namespace

// The one instance is made on the first call and lives until the program ends. Callers get a
// reference to that same object each time and must not delete it.
TModalSeam& RealModalSeam() {
    static TRealModalSeam seam;
    return seam;
}

} // namespace knv
