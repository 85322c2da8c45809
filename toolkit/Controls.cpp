// Portable behaviour of the controls: property storage, focus tracking, key routing.
#include "toolkit/Controls.h"

#include <algorithm>

namespace knv {

// Keeps each control's state in plain objects and passes changes on to a peer if there is one. A
// setter stores the value and then calls Changed, which tells the peer; without a peer the state
// alone changes. Controls link themselves into a tree through their parent, and the form at its
// root holds the one focused control. DispatchKey takes a key through the menu, the form's preview
// handler and the focused control, in that order.
TScreen Screen;

void TScreen::SetCursor(TCursor c) {
    cursor_ = c;
    if (OnCursorChange) OnCursorChange(c);
}

TControl::TControl(TControl* parent, std::string name) : parent_(parent), name_(std::move(name)) {
    if (parent_) parent_->children_.push_back(this);
}

// A child reaches into its parent's list here, so it must be destroyed before its parent. Members
// of a derived form are, because members go before the base class.
TControl::~TControl() {
    if (parent_) {
        auto& v = parent_->children_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
}

TForm* TControl::Form() {
    TControl* c = this;
    while (c->parent_)
        c = c->parent_;
    // Null when the topmost control is not a form, so callers check the result.
    return dynamic_cast<TForm*>(c);
}

void TControl::Changed() {
    if (Peer) Peer->PropertyChanged(*this);
}

void TControl::SetEnabled(bool v) {
    if (enabled_ == v) return;
    enabled_ = v;
    Changed();
    // A control that is disabled while it has the focus loses it, as in Windows; a window of
    // its own that holds the focus (the grid's editor) keeps it there.
    if (!v) {
        TForm* f = Form();
        if (f && f->ActiveControl() == this && !Peer && !FocusInChild()) f->NotifyFocus(nullptr);
    }
}

void TControl::SetVisible(bool v) {
    if (visible_ == v) return;
    visible_ = v;
    Changed();
}

void TControl::SetColor(TColor c) {
    if (Color == c) return;
    Color = c;
    Changed();
}

void TControl::SetFocus() {
    if (Peer) {
        Peer->Focus(*this);
        return;
    }
    if (TForm* f = Form()) f->NotifyFocus(this);
}

bool TControl::Focused() {
    TForm* f = Form();
    return f && f->ActiveControl() == this;
}

void TLabel::SetCaption(std::string s) {
    if (caption_ == s) return;
    caption_ = std::move(s);
    Changed();
}

void TButton::SetCaption(std::string s) {
    caption_ = std::move(s);
    Changed();
}

void TButton::SetDefault(bool v) {
    if (default_ == v) return;
    default_ = v;
    Changed();
}

void TButton::SetCancel(bool v) {
    if (cancel_ == v) return;
    cancel_ = v;
    Changed();
}

void TButton::Click() {
    if (!Enabled()) return;
    if (OnClick) OnClick(this);
}

void TLabeledEdit::SetLabelCaption(std::string s) {
    label_ = std::move(s);
    Changed();
}

// The equality test also ends the recursion when an OnChange handler sets the same text again. The
// peer is told before OnChange runs.
void TLabeledEdit::SetText(std::string s) {
    if (text_ == s) return;
    text_ = std::move(s);
    Changed();
    if (OnChange) OnChange(this);
}

void TLabeledEdit::UserChangedText(std::string s) {
    if (text_ == s) return;
    text_ = std::move(s);
    if (OnChange) OnChange(this);
}

void TLabeledEdit::SelectAll() {
    SelStart = 0;
    SelLength = static_cast<int>(text_.size());
    Changed();
}

void TStatusBar::SetSimpleText(std::string s) {
    if (text_ == s) return;
    text_ = std::move(s);
    Changed();
}

TMenuItem::TMenuItem(std::string name, std::string caption, TShortCut shortcut)
    : Name(std::move(name)), Caption(std::move(caption)), ShortCut(shortcut) {}

void TMenuItem::Click() {
    if (Enabled && OnClick) OnClick(this);
}

// Depth-first search in menu order, where the first match wins. Disabled items match too.
static TMenuItem* FindIn(const std::vector<TMenuItem*>& items, TKey key, TShiftState shift) {
    for (TMenuItem* m : items) {
        // Modifiers match exactly: no shortcut holds Shift or Alt, so with either it is another
        // key combination (Ctrl+Shift+O is not Ctrl+O).
        if (!m->ShortCut.IsNone() && m->ShortCut.Key == key && m->ShortCut.Ctrl == shift.Ctrl &&
            !shift.Shift && !shift.Alt)
            return m;
        if (TMenuItem* sub = FindIn(m->Items, key, shift)) return sub;
    }
    return nullptr;
}

bool IsTextEditKey(TKey key, TShiftState shift) {
    return shift.Ctrl && !shift.Shift && !shift.Alt && (key == 'Z' || key == 'Y');
}

TMenuItem* TMainMenu::FindShortCut(TKey key, TShiftState shift) const {
    return FindIn(Items, key, shift);
}

TForm::TForm(std::string name) : TControl(nullptr, std::move(name)) {}
TForm::~TForm() = default;

void TForm::SetCaption(std::string s) {
    caption_ = std::move(s);
    Changed();
}

void TForm::DoCreate() {
    if (OnCreate) OnCreate(this);
}

// Starting from caFree lets a form without an OnClose handler close; any action but caNone counts
// as consent.
bool TForm::CloseQuery() {
    TCloseAction action = TCloseAction::caFree;
    if (OnClose) OnClose(this, action);
    return action != TCloseAction::caNone;
}

void TForm::NotifyFocus(TControl* c) {
    if (active_ == c) return;
    TControl* old = active_;
    // Set before the two notifications, so that Focused() already gives the new answer inside
    // them.
    active_ = c;
    if (old) old->FocusLeft();
    if (c) c->FocusEntered();
}

bool TForm::DispatchKey(TKey key, TShiftState shift) {
    // With the focus in a TLabeledEdit, Ctrl+Z skips the menu but still goes through OnKeyDown and
    // the edit's KeyDown.
    const bool textKey = IsTextEditKey(key, shift) && active_ && active_->EditsText();
    if (Menu && !textKey) {
        if (TMenuItem* m = Menu->FindShortCut(key, shift)) {
            m->Click();
            // The key counts as consumed even when the item is disabled and Click did nothing.
            return true;
        }
    }
    if (KeyPreview && OnKeyDown) {
        OnKeyDown(this, key, shift);
        // The handler gets the key by reference and sets it to 0 to consume it; another value it
        // writes goes on to the focused control.
        if (key == 0) return true;
    }
    if (active_ && active_->Enabled()) return active_->KeyDown(key, shift);
    return false;
}

// Searches depth first in order of construction, and the first marked button wins, whether or not
// it is enabled or visible.
static TButton* FindButton(TControl* c, bool wantDefault) {
    for (TControl* ch : c->Children()) {
        if (auto* b = dynamic_cast<TButton*>(ch)) {
            if (wantDefault ? b->Default() : b->Cancel()) return b;
        }
        if (TButton* b = FindButton(ch, wantDefault)) return b;
    }
    return nullptr;
}

TButton* TForm::DefaultButton() {
    return FindButton(this, true);
}
TButton* TForm::CancelButton() {
    return FindButton(this, false);
}

} // namespace knv
