// Helpers of the main-window tests: fixtures on disk, the scripted seam and the recorders.
#include "UiFixture.h"

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>

using namespace knv;
namespace fs = std::filesystem;

namespace knvtest {

namespace {
// Fills all 70 bytes from the seed, so a byte that moves or changes shows up in a comparison: for
// seed 0 they run 1, 8, 15, and so on. Byte 8, the text length, is still pattern here (57 for seed
// 0), so a caller must set it before the record is used.
Rec Pattern(int seed) {
    Rec r;
    r.bytes.resize(70);
    for (int i = 0; i < 70; ++i)
        r.bytes[i] = static_cast<char>((seed * 31 + i * 7 + 1) & 0xFF);
    // Marks that mean nothing: not deleted, not cemetery.
    r.bytes[0] = 5;
    r.bytes[1] = 0;
    r.bytes[4] = 7;
    r.bytes[5] = 0;
    return r;
}
// Writes the length into byte 8 and the characters from byte 9 on. The text may have at most 61
// characters (70 - 9), and bytes behind a shorter text keep what they held.
void SetSource(Rec& r, const std::string& text) {
    r.bytes[8] = static_cast<char>(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        r.bytes[9 + i] = text[i];
}
} // namespace

Rec Rec::Source(const std::string& text, int seed) {
    Rec r = Pattern(seed);
    SetSource(r, text);
    return r;
}
Rec Rec::NoSource(int seed) {
    Rec r = Pattern(seed);
    r.bytes[8] = 0;
    return r;
}
Rec Rec::Deleted(const std::string& text, int seed) {
    Rec r = Source(text, seed);
    r.bytes[0] = r.bytes[1] = static_cast<char>(0xFF);
    return r;
}
Rec Rec::Cemetery(const std::string& text, int seed) {
    Rec r = Source(text, seed);
    r.bytes[4] = static_cast<char>(0xFE);
    r.bytes[5] = static_cast<char>(0xFF);
    return r;
}
// Works on a copy. After "Census 1900" becomes "Bible", byte 8 is 5, bytes 9 to 13 hold the new
// text and bytes 14 to 19 still hold "s 1900", the tail of the old one.
Rec Rec::Replaced(const std::string& text) const {
    Rec r = *this;
    SetSource(r, text);
    return r;
}

// Records follow each other without separators, so record n, counted from 0, starts at byte n *
// 70.
std::string Concat(const std::vector<Rec>& recs) {
    std::string s;
    for (const Rec& r : recs)
        s += r.bytes;
    return s;
}

// Equal texts get different seeds, so their records still differ in the bytes outside the text.
std::vector<Rec> SimilarRecs() {
    return {Rec::Source("Census 1900", 1),   Rec::Source("Family Bible", 2),
            Rec::Source("1900 Census", 3),   Rec::Source("Census 1900", 4),
            Rec::Source("Bible, family", 5), Rec::Source("Parish register", 6),
            Rec::Source("Family Bible", 7),  Rec::Source("census 1900", 8)};
}

// Appends 60 spaces and cuts at 60, so "abc" gets 57 spaces and a longer text loses its end.
std::string Pad60(const std::string& s) {
    return (s + std::string(60, ' ')).substr(0, 60);
}

TempDir::TempDir() {
    static int counter = 0;
    std::random_device rd;
    for (;;) {
        std::ostringstream name;
        name << "knv_ui_" << std::hex << rd() << '_' << ++counter;
        path_ = fs::temp_directory_path() / name.str();
        // False means the name is already taken, and the loop tries another; other errors throw.
        if (fs::create_directory(path_)) break;
    }
}

TempDir::~TempDir() {
    // With an error code the removal doesn't throw, which a destructor must not do; a folder that
    // can't be removed stays behind.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::string TempDir::DataPath() const {
    std::string p = path_.string();
    p += static_cast<char>(fs::path::preferred_separator);
    return p;
}

void TempDir::WriteDeaths(const std::vector<Rec>& recs) const {
    WriteFile("DEATHS.DTA", Concat(recs));
}

void TempDir::WriteFile(const std::string& name, const std::string& bytes) const {
    // Binary mode keeps a 0x0A byte from becoming two bytes on Windows, which would shift all that
    // follows it.
    std::ofstream f(path_ / name, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::optional<std::string> TempDir::ReadFile(const std::string& name) const {
    std::ifstream f(path_ / name, std::ios::binary);
    // A file that can't be opened gives nullopt, while an empty one gives an empty string.
    if (!f) return std::nullopt;
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

void ScriptedModal::ShowMessage(const std::string& text) {
    messages.push_back(text);
    if (log) log->push_back("message:" + text);
}

void ScriptedModal::ShowPathMessage(const std::string& before, const knv::TSystemPath& path,
                                    const std::string& after) {
    // The path is kept apart because the joined text holds only its Text() form; ShowMessage then
    // makes the single log entry.
    messagePaths.push_back(path);
    ShowMessage(before + path.Text() + after);
}

TModalResult ScriptedModal::Confirm(const std::string& text) {
    questions.push_back(text);
    if (log) log->push_back("question");
    // A question the test didn't script fails the test but still gets an answer, so the code under
    // test can run on; front() on an empty deque would be undefined.
    if (answers.empty()) {
        ADD_FAILURE() << "unexpected question: " << text;
        return TModalResult::mrCancel;
    }
    TModalResult a = answers.front();
    answers.pop_front();
    return a;
}

TModalResult ScriptedModal::AskYesNo(const std::string& text, TModalResult defaultButton) {
    questions.push_back(text);
    // Confirm adds to questions but not here, so the two lists line up by index only while no
    // Confirm has been asked.
    yesNoDefaults.push_back(defaultButton);
    if (log) log->push_back("yes/no");
    if (answers.empty()) {
        ADD_FAILURE() << "unexpected question: " << text;
        return TModalResult::mrNo;
    }
    TModalResult a = answers.front();
    answers.pop_front();
    return a;
}

bool ScriptedModal::BrowseForFolder(TfrmMain&, const std::string& title, const std::string& initial,
                                    std::string& result) {
    pickerTitles.push_back(title);
    pickerInitials.push_back(initial);
    if (log) log->push_back("picker");
    // Runs before the queue is read, so the callback can still add the folder that answers this
    // very picker.
    if (onPicker) onPicker();
    std::optional<std::string> answer;
    if (folders.empty())
        ADD_FAILURE() << "unexpected folder picker";
    else {
        answer = folders.front();
        folders.pop_front();
    }
    if (answer) result = *answer;
    // Done on cancel too: an initial result of "C:\Data" comes back as "C:\Data\" along with
    // false.
    if (result.empty() || (result.back() != '\\' && result.back() != '/')) result += '\\';
    return answer.has_value();
}

std::string ScriptedModal::ShellOpen(const std::string& fileName, const std::string& program,
                                     bool showMessage) {
    shellCalls.push_back(fileName + "|" + program + "|" + (showMessage ? "show" : "quiet"));
    if (log) log->push_back("shell:" + fileName);
    return shellResult;
}

// Only counts the call and returns, so the caller's code after it still runs.
void ScriptedModal::Terminate() {
    ++terminated;
    if (log) log->push_back("terminate");
}

void ScriptedModal::SimilarSources(knv::TfrmMain&, knv::TSimilarModel& model) {
    ++similarShown;
    if (log) log->push_back("similar");
    // The dialog groups as it shows.
    model.Regroup();
    if (onSimilar) onSimilar(model);
}

namespace {
// Shared by the save and open dialogs, each with its own queue. On cancel, or when no answer is
// left, path stays as the caller passed it.
bool AnswerFileDialog(std::deque<std::optional<std::string>>& answers, std::string& path) {
    if (answers.empty()) {
        ADD_FAILURE() << "unexpected file dialog";
        return false;
    }
    std::optional<std::string> a = answers.front();
    answers.pop_front();
    if (a) path = *a;
    return a.has_value();
}
} // namespace

bool ScriptedModal::SaveFileName(TfrmMain&, const std::string& title, const std::string& folder,
                                 const std::string& fileName, std::string& path) {
    fileDialogs.push_back("save|" + title + "|" + folder + "|" + fileName);
    if (log) log->push_back("save dialog");
    return AnswerFileDialog(saveFiles, path);
}

bool ScriptedModal::OpenFileName(TfrmMain&, const std::string& title, const std::string& folder,
                                 std::string& path) {
    fileDialogs.push_back("open|" + title + "|" + folder);
    if (log) log->push_back("open dialog");
    return AnswerFileDialog(openFiles, path);
}

void ScriptedModal::ReplaceDialog(TfrmMain&, TReplaceModel& model) {
    replaceOpened.push_back(model.FindWhat + "|" + model.ReplaceWith);
    if (log) log->push_back("replace dialog");
    // Without a script the dialog counts as closed at once, and unlike the other dialogs this is
    // no failure.
    if (replaceScripts.empty()) return;
    // Taken off the queue before it runs, so a script that opens the dialog again gets the next
    // script and not itself.
    auto script = std::move(replaceScripts.front());
    replaceScripts.pop_front();
    script(model);
}

void ScriptedModal::PreviewDialog(TfrmMain&, TPreviewModel& model) {
    ++previewShown;
    previewCursors.push_back(Screen.Cursor());
    if (log) log->push_back("preview");
    if (onPreview) onPreview(model);
}

void StatusRecorder::PropertyChanged(TControl& c) {
    // The cast holds because FormSetup attaches this peer to StatusBar1 alone.
    const std::string& t = static_cast<TStatusBar&>(c).SimpleText();
    // Only a change of text is logged: "A", "A", "B", "A" gives three entries.
    if (t == last) return;
    last = t;
    if (log) log->push_back("status:" + t);
}

void StatusRecorder::Focus(TControl& c) {
    if (TForm* f = c.Form()) f->NotifyFocus(&c);
}

FormSetup::FormSetup() {
    // The recorders are attached before DoCreate, so what the window does while it is created is
    // logged too.
    modal.log = &log;
    status.log = &log;
    form.StatusBar1.Peer = &status;
    Screen.OnCursorChange = [this](TCursor c) { cursors.push_back(c); };
    form.DoCreate();
    // Each window keeps its recovery journals in a folder of its test's own.
    form.RecoveryFolder = (dir.Path() / "Recovery").string() +
                          static_cast<char>(std::filesystem::path::preferred_separator);
}

FormSetup::~FormSetup() {
    // Screen outlives this object and its hook captures this, so the hook must go before cursors
    // does. The cursor is reset so that the next test starts from the default.
    Screen.OnCursorChange = nullptr;
    Screen.SetCursor(TCursor::crDefault);
}

// Both files must exist, or last_write_time throws. Counting from the other file's time makes the
// order independent of the clock: -60 makes the file one minute older.
void TempDir::AgeAgainstDeaths(const std::string& name, int seconds) const {
    const auto t = std::filesystem::last_write_time(path_ / "DEATHS.DTA");
    std::filesystem::last_write_time(path_ / name, t + std::chrono::seconds(seconds));
}

void FormSetup::Open(std::optional<std::string> folder) {
    // The answer must be queued before the click, since the picker asks for it during the click.
    modal.folders.push_back(std::move(folder));
    form.mniFileOpen.Click();
}

void FormSetup::OpenFixture(const std::vector<Rec>& recs) {
    dir.WriteDeaths(recs);
    Open(dir.DataPath());
}

void FormSetup::TypeInRow(int row, const std::string& text, bool enter) {
    form.grdGrid.SetFocus();
    form.grdGrid.MouseDown(3, row);
    // An empty text has no first character, so 'x' opens the editor and the next line empties it.
    form.grdGrid.KeyChar(text.empty() ? 'x' : text[0]);
    form.grdGrid.EditorTextChanged(text);
    if (enter) form.DispatchKey(13, {});
}

// A test passes the log's size from before an action to get only the texts that followed. Entries
// of other kinds are skipped, and the 7 characters of "status:" are cut off.
std::vector<std::string> FormSetup::StatusSince(std::size_t from) const {
    std::vector<std::string> out;
    for (std::size_t i = from; i < log.size(); ++i)
        if (log[i].rfind("status:", 0) == 0) out.push_back(log[i].substr(7));
    return out;
}

std::vector<std::string> FormSetup::Values() const {
    std::vector<std::string> v;
    for (int i = 0; i < form.SourceList.Count(); ++i)
        v.push_back(form.SourceList.EntryValue(i));
    return v;
}

void FormSetup::ExpectNoData() const {
    EXPECT_FALSE(form.grdGrid.Enabled());
    EXPECT_EQ(form.grdGrid.Color, clSilver);
    EXPECT_FALSE(form.btnSave.Enabled());
    EXPECT_FALSE(form.edtSearchFor.Enabled());
    EXPECT_FALSE(form.btnSearch.Enabled());
    EXPECT_FALSE(form.btnClearResults.Enabled());
    EXPECT_EQ(form.lblPath.Caption(), "");
    EXPECT_EQ(form.SourceList.Count(), 0);
    EXPECT_EQ(form.DeathList.Count(), 0);
    EXPECT_EQ(form.RowsShown, 0);
    EXPECT_EQ(Screen.Cursor(), TCursor::crDefault);
}

void FormSetup::ExpectEditing() const {
    EXPECT_TRUE(form.grdGrid.Enabled());
    EXPECT_TRUE(form.grdGrid.Visible());
    EXPECT_EQ(form.grdGrid.Color, clWindow);
    EXPECT_TRUE(form.btnSave.Enabled());
    EXPECT_TRUE(form.edtSearchFor.Enabled());
    EXPECT_EQ(form.lblPath.Caption(), form.DataPath);
    EXPECT_EQ(Screen.Cursor(), TCursor::crDefault);
}

// The grid is disabled and silver as with no data; the path still shown and the status text tell
// the two conditions apart.
void FormSetup::ExpectSaved() const {
    EXPECT_FALSE(form.grdGrid.Enabled());
    EXPECT_EQ(form.grdGrid.Color, clSilver);
    EXPECT_FALSE(form.btnSave.Enabled());
    EXPECT_EQ(form.lblPath.Caption(), form.DataPath);
    EXPECT_EQ(Status(), "Changes Applied and Saved.  No further changes permitted.");
    EXPECT_EQ(Screen.Cursor(), TCursor::crDefault);
}

} // namespace knvtest
