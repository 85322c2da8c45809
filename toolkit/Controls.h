// The window's controls as plain C++ objects: every property and event lives here, so the
// window's logic runs and is tested without a real window. On Windows a peer (toolkit/win32)
// mirrors the properties into real child windows and feeds the user's input back in.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace knv {

// Colours as 0x00BBGGRR; values with the top bit set name a system colour.
using TColor = std::uint32_t;
constexpr TColor clSilver = 0x00C0C0C0;
constexpr TColor clBlue = 0x00FF0000;
constexpr TColor clBlack = 0x00000000;
constexpr TColor clWindow = 0x80000005;     // system window background
constexpr TColor clBtnFace = 0x8000000F;    // system button face
constexpr TColor clWindowText = 0x80000008; // system window text

enum class TAlign { alNone, alTop, alBottom, alClient };

// Key codes are the Windows virtual-key codes (VK_HOME = 36, VK_END = 35, ...).
using TKey = std::uint16_t;
struct TShiftState {
    bool Shift = false, Ctrl = false, Alt = false;
};

struct TFont {
    std::string Name = "Tahoma";
    int Size = 8; // points
    bool Bold = false;
    TColor Color = clBlack;
};

class TControl;
class TForm;

// Implemented by the platform layer. Each control has at most one peer; without one (the native
// build and headless tests) the control is state only.
class TControlPeer {
  public:
    virtual ~TControlPeer() = default;
    // A property (enabled, visible, caption, text, colour, font, bounds, ...) changed.
    virtual void PropertyChanged(TControl& c) = 0;
    // Give the real window the keyboard focus; the platform reports it back through
    // TForm::NotifyFocus once the window has it.
    virtual void Focus(TControl& c) = 0;
};

class TControl {
  public:
    TControl(TControl* parent, std::string name);
    virtual ~TControl();
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    const std::string& Name() const { return name_; }
    TControl* Parent() const { return parent_; }
    const std::vector<TControl*>& Children() const { return children_; }
    TForm* Form(); // the form this control belongs to (itself for a form)

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v);
    bool Visible() const { return visible_; }
    void SetVisible(bool v);

    // Design bounds in pixels at 96 dpi, relative to the parent; Align overrides them.
    int Left = 0, Top = 0, Width = 0, Height = 0;
    TAlign Align = TAlign::alNone;
    int TabOrder = -1; // -1: not a tab stop
    TFont Font;
    TColor Color = clBtnFace;
    void SetColor(TColor c);

    // Gives this control the keyboard focus.
    void SetFocus();
    bool Focused();
    virtual bool CanFocus() const { return false; }
    // The focus is in a window the control owns (the grid's cell editor), not in the control.
    virtual bool FocusInChild() const { return false; }
    // The focus is in a box the user types text into, which answers the text keys itself.
    virtual bool EditsText() const { return false; }

    // Input from the user or the platform.
    virtual void FocusEntered() {}
    virtual void FocusLeft() {}
    // A key the form did not consume; true when the control handled it.
    virtual bool KeyDown(TKey& key, TShiftState shift) {
        (void)key;
        (void)shift;
        return false;
    }

    TControlPeer* Peer = nullptr;

  protected:
    void Changed();

  private:
    TControl* parent_;
    std::string name_;
    std::vector<TControl*> children_;
    bool enabled_ = true;
    bool visible_ = true;
};

class TPanel : public TControl {
  public:
    using TControl::TControl;
};

class TLabel : public TControl {
  public:
    using TControl::TControl;
    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string s);

  private:
    std::string caption_;
};

class TButton : public TControl {
  public:
    using TControl::TControl;
    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string s); // "&" marks the Alt mnemonic
    // Default: Enter pressed anywhere in the form (outside a control that takes Enter) clicks it.
    bool Default() const { return default_; }
    void SetDefault(bool v);
    // Cancel: Esc pressed anywhere in the form (outside a control that takes Esc) clicks it.
    bool Cancel() const { return cancel_; }
    void SetCancel(bool v);
    bool CanFocus() const override { return Visible() && Enabled(); }

    std::function<void(TControl* sender)> OnClick;
    // Runs the click handler, as a press of the button does; does nothing while disabled.
    void Click();

  private:
    std::string caption_;
    bool default_ = false;
    bool cancel_ = false;
};

// A single-line text box with its label on the left.
class TLabeledEdit : public TControl {
  public:
    using TControl::TControl;
    bool EditsText() const override { return true; }
    const std::string& LabelCaption() const { return label_; }
    void SetLabelCaption(std::string s); // "&" marks the Alt mnemonic that focuses the edit
    const std::string& Text() const { return text_; }
    // Program or user change of the text; raises OnChange when the text differs.
    void SetText(std::string s);
    // The platform reports a change the user made (does not write back to the peer).
    void UserChangedText(std::string s);
    void SelectAll();
    int SelStart = 0, SelLength = 0;
    bool CanFocus() const override { return Visible() && Enabled(); }

    std::function<void(TControl* sender)> OnChange;

  private:
    std::string label_, text_;
};

class TStatusBar : public TControl {
  public:
    using TControl::TControl;
    const std::string& SimpleText() const { return text_; }
    void SetSimpleText(std::string s);

  private:
    std::string text_;
};

// Menu items; a shortcut is a key with Ctrl (or none) such as Ctrl+O, or a plain function key.
struct TShortCut {
    TKey Key = 0;
    bool Ctrl = false;
    bool IsNone() const { return Key == 0; }
};

class TMenuItem {
  public:
    TMenuItem(std::string name, std::string caption, TShortCut shortcut = {});
    std::string Name;
    std::string Caption; // "-" is a separator
    TShortCut ShortCut;
    bool Enabled = true;
    // A check mark beside the item; a radio item shows it as a dot (one of a group is chosen).
    bool Checked = false;
    bool RadioItem = false;
    std::vector<TMenuItem*> Items; // sub-items, not owned
    std::function<void(TMenuItem* sender)> OnClick;
    void Click();
    bool IsSeparator() const { return Caption == "-"; }
};

// Ctrl+Z and Ctrl+Y: in a text box they undo and redo its typing, as in every Windows program,
// even where a menu item has them as its shortcut.
bool IsTextEditKey(TKey key, TShiftState shift);

class TMainMenu {
  public:
    std::vector<TMenuItem*> Items; // top-level menus, not owned
    // Finds the item whose shortcut matches; nullptr when none does.
    TMenuItem* FindShortCut(TKey key, TShiftState shift) const;
};

enum class TCloseAction { caNone, caHide, caFree };

// The top-level window. It owns no controls (they are members of the derived form); it tracks
// the focused control and gives keys to its OnKeyDown first (key preview).
class TForm : public TControl {
  public:
    explicit TForm(std::string name);
    ~TForm() override;

    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string s);
    int ClientWidth = 0, ClientHeight = 0;
    bool StartMaximized = false;
    bool KeyPreview = false;
    TMainMenu* Menu = nullptr;

    // Runs once all controls exist (the platform calls it after building the real windows;
    // headless tests call it themselves).
    std::function<void(TControl* sender)> OnCreate;
    // Asked when the user closes the window; set the action to caNone to refuse.
    std::function<void(TControl* sender, TCloseAction& action)> OnClose;
    std::function<void(TControl* sender, TKey& key, TShiftState shift)> OnKeyDown;

    void DoCreate();
    // The user asks to close the window (close box, Alt+F4); true when it may close.
    bool CloseQuery();

    TControl* ActiveControl() const { return active_; }
    // The platform, or SetFocus without a peer, reports which control now has the focus.
    void NotifyFocus(TControl* c);
    // A key pressed while the form is active: menu shortcuts, then key preview, then the
    // focused control. Returns true when something consumed it.
    bool DispatchKey(TKey key, TShiftState shift);
    // Enter and Esc outside a control that takes them: the default and cancel buttons.
    TButton* DefaultButton();
    TButton* CancelButton();

  private:
    std::string caption_;
    TControl* active_ = nullptr;
};

enum class TCursor { crDefault, crHourGlass };

// The application-wide cursor.
class TScreen {
  public:
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor c);
    std::function<void(TCursor)> OnCursorChange; // set by the platform

  private:
    TCursor cursor_ = TCursor::crDefault;
};
extern TScreen Screen;

} // namespace knv
