// Peers of the controls inside forms: panels, tool bars and scroll boxes (canvases that also
// paint their graphic children), labels, images and tool buttons (graphic: painted by their
// parent), buttons, edits, memos, combo, check and radio boxes, list box, list view and the
// date picker.
#include <algorithm>
#include <cmath>

#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/wx/WxPeers.h"
#include "platform/wx/WxUtil.h"

namespace platform {
namespace wxn {

namespace {

// Creates the widgets that stand for the model's controls and keeps the two in step.
// CreateControlPeer picks a peer class by Kind once the parent's peer can host children, and apart
// from the graphic ones a peer's constructor makes a wx widget and passes it to Attach. From then
// on the model's changes come in through Changed, while wx event handlers carry the user's input
// to the model. applying_ is raised while model state is written to a widget, so that handlers do
// not take the echo for input. Memo text changes its line ends on the way, LF in wx and CR LF in
// the model.
std::string ToLf(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      // The CR of a pair is dropped and its LF copied on the next turn, while a lone CR becomes an
      // LF: "a\r\nb\rc" gives "a\nb\nc".
      if (i + 1 < text.size() && text[i + 1] == '\n') continue;
      out.push_back('\n');
      continue;
    }
    out.push_back(text[i]);
  }
  return out;
}

// Expects bare LF line ends, as wx returns them. It does not look for a CR already there, so
// "a\r\nb" would come out as "a\r\r\nb".
std::string ToCrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

// Labels, images and tool buttons: no window of their own.
class GraphicPeer : public ControlPeer {
 public:
  // With no widget to attach, the base class is told of the bounds straight away.
  explicit GraphicPeer(TControl& c) : ControlPeer(c) { Changed(Prop::Bounds); }
  ~GraphicPeer() override {
    // Repaint where it stood.
    TWinControl* parent = Control().Parent();
    // Without a parent, or with one that is itself being destroyed, there is no canvas worth
    // repainting.
    if (!parent || parent->Destroying()) return;
    ControlPeer* pp = dynamic_cast<ControlPeer*>(parent->Peer());
    if (HostCanvas* host = pp ? dynamic_cast<HostCanvas*>(pp->ChildHost()) : nullptr) host->Refresh();
  }
};

// Panels, scroll boxes and tool bars.
class CanvasPeer : public ControlPeer {
 public:
  explicit CanvasPeer(TWinControl& c) : ControlPeer(c) {
    wxWindow* parent = ParentWindow();
    canvas_ = new HostCanvas(parent, &c);
    if (c.Kind() == Kind::Panel) {
      TPanel* panel = static_cast<TPanel*>(&c);
      // The bevels are read from the panel at paint time, so a change of style needs no more than
      // a repaint. The closure holds a plain pointer: the panel must outlive the painting of the
      // canvas.
      canvas_->PaintBackground = [panel](wxDC& dc) {
        int w = panel->Width();
        int h = panel->Height();
        auto bevel = [&](TBevelCut cut, int inset) {
          if (cut == bvNone) return;
          wxColour light(255, 255, 255), dark(128, 128, 128);
          // A raised bevel is light at the top and left and dark at the bottom and right; another
          // visible cut gets the reverse.
          wxColour tl = cut == bvRaised ? light : dark;
          wxColour br = cut == bvRaised ? dark : light;
          dc.SetPen(wxPen(tl));
          dc.DrawLine(inset, inset, w - 1 - inset, inset);
          dc.DrawLine(inset, inset, inset, h - 1 - inset);
          dc.SetPen(wxPen(br));
          // DrawLine leaves out its end point, so these two lines run one pixel further and own
          // the corners. With w = 100, h = 40 and inset 0 the top line covers x 0 to 98, the right
          // one y 0 to 39 at x = 99, and the bottom one x 0 to 99 at y = 39.
          dc.DrawLine(w - 1 - inset, inset, w - 1 - inset, h - inset);
          dc.DrawLine(inset, h - 1 - inset, w - inset, h - 1 - inset);
        };
        bevel(panel->BevelOuter(), 0);
        // The inner bevel moves in by BevelWidth when there is an outer one: a width of 2 puts its
        // lines at 2, with pixels 0 marked by the outer bevel. Without an outer bevel it takes the
        // edge itself.
        bevel(panel->BevelInner(), panel->BevelOuter() != bvNone ? panel->BevelWidth() : 0);
      };
    }
    Attach(canvas_, false, true);  // the canvas hands its mouse input on itself
    // A click on a tool bar leaves the focus where it is.
    if (c.Kind() == Kind::ToolBar) canvas_->SetCanFocus(false);
  }
  ~CanvasPeer() override {
    // canvas_ is not cleared when the widget goes, so Window() must be asked as well before the
    // pointer is used.
    if (canvas_ && Window()) canvas_->Detach();
  }
  void Changed(Prop what) override {
    if (!Window()) return;
    // These properties show in what the canvas paints and not in the state of the widget, so a
    // repaint is enough and the base class is passed by.
    if (what == Prop::Style || what == Prop::Images || what == Prop::Items) {
      canvas_->Refresh();
      return;
    }
    ControlPeer::Changed(what);
    // The form's shape is scheduled anew after the base class has dealt with the change; a control
    // without a form, or whose form has no peer, skips this.
    if (what == Prop::Color || what == Prop::Bounds || what == Prop::Visible || what == Prop::Region)
      if (FormPeer* fp = PeerOfForm(Control().ParentForm())) fp->ScheduleShape();
  }

 private:
  // The same widget as Window(), kept under its own type for Refresh and Detach.
  HostCanvas* canvas_;
};

class ButtonPeer : public ControlPeer {
 public:
  explicit ButtonPeer(TButton& c) : ControlPeer(c) {
    wxButton* b = new wxButton(ParentWindow(), wxID_ANY, ToWx(c.Caption()));
    // The click goes to the model first; Poke then wakes the idle handler, which delivers what the
    // click left waiting.
    b->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
      Control().UserClick();
      Poke();
    });
    Attach(b);
  }
  void Changed(Prop what) override {
    // A caption change is finished here, as the label is the whole of it. Other changes, or a
    // caption change without a window, go to the base class.
    if (what == Prop::Caption && Window()) {
      Window()->SetLabel(ToWx(Control().Caption()));
      return;
    }
    ControlPeer::Changed(what);
  }
};

class EditPeer : public ControlPeer {
 public:
  // With multiLine set, c must really be a TMemo, because WordWrap is read through an unchecked
  // cast. rich counts only together with multiLine. multiLine_ has to be set before the body runs,
  // since Text() depends on it.
  EditPeer(TEdit& c, bool multiLine, bool rich) : ControlPeer(c), multiLine_(multiLine) {
    long style = multiLine ? (wxTE_MULTILINE | (rich ? wxTE_RICH2 : 0)) : 0;
    if (multiLine && !static_cast<TMemo&>(c).WordWrap()) style |= wxTE_DONTWRAP;
    // The first text goes in through the constructor, before wxEVT_TEXT is bound, so it does not
    // come back as typing.
    wxTextCtrl* t = new wxTextCtrl(ParentWindow(), wxID_ANY, Text(), wxDefaultPosition,
                                   wxDefaultSize, style);
    t->SetEditable(!c.ReadOnly());
    // A MaxLength of 0 means no limit and sets nothing; memos skip the limit altogether.
    if (!multiLine && c.MaxLength() > 0) t->SetMaxLength(static_cast<unsigned long>(c.MaxLength()));
    t->Bind(wxEVT_TEXT, [this, t](wxCommandEvent& e) {
      e.Skip();
      if (applying_) return;
      std::string value = FromWx(t->GetValue());
      // The model keeps CR LF in memos; a single-line edit passes its text on unchanged.
      if (multiLine_) value = ToCrLf(value);
      static_cast<TEdit&>(Control()).UserSetText(value);
      Poke();
    });
    Attach(t);
  }
  void Changed(Prop what) override {
    wxTextCtrl* t = static_cast<wxTextCtrl*>(Window());
    if (!t) return;
    if (what == Prop::Caption || what == Prop::Items) {
      wxString v = Text();
      // Text that is already there is not written again: that would throw the caret back while the
      // user types, when the model answers UserSetText with a change of its own.
      if (t->GetValue() != v) {
        applying_ = true;
        t->ChangeValue(v);
        applying_ = false;
      }
      return;
    }
    if (what == Prop::ReadOnly) {
      t->SetEditable(!static_cast<TEdit&>(Control()).ReadOnly());
      return;
    }
    ControlPeer::Changed(what);
  }

 private:
  // Gives the text in the form the widget holds it. Changed compares it with GetValue, and a
  // memo's CR LF text would differ from the widget's LF text at the first line end.
  wxString Text() const {
    const std::string& s = Control().Caption();
    return ToWx(multiLine_ ? ToLf(s) : s);
  }
  bool multiLine_;
};

// A drop-down list or date box as high as the toolkit draws one (a Windows combo box, too,
// takes its height from its font, whatever height the form gives it), centred on the model's
// box: a lower box would cut its text.
void PlaceAtToolkitHeight(wxWindow* w, const TControl& c) {
  // With a model height of 21, a best height of 34 and Top 100, h is 34 and the box starts at 100
  // - 13 / 2 = 94. A model box higher than the toolkit's keeps its height and place.
  const int h = std::max(c.Height(), w->GetBestSize().y);
  // wx reads -1 as "leave this as it is" unless told otherwise, and the centring can yield it: Top
  // 5 less 6 is -1.
  w->SetSize(c.Left(), c.Top() - (h - c.Height()) / 2, c.Width(), h, wxSIZE_ALLOW_MINUS_ONE);
}

class ComboPeer : public ControlPeer {
 public:
  explicit ComboPeer(TComboBox& c) : ControlPeer(c) {
    // Settles the widget class for the life of the peer: wxChoice for a pure list, wxComboBox
    // where text can be typed. Changed and Select go by this flag when they cast or clear.
    list_ = c.Style() == csDropDownList;
    wxWindow* w;
    if (list_) {
      wxChoice* ch = new wxChoice(ParentWindow(), wxID_ANY);
      ch->Bind(wxEVT_CHOICE, [this](wxCommandEvent& e) {
        if (!applying_) Combo().UserSelect(e.GetSelection());
        Poke();
      });
      w = ch;
    } else {
      wxComboBox* cb = new wxComboBox(ParentWindow(), wxID_ANY);
      cb->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& e) {
        if (!applying_) Combo().UserSelect(e.GetSelection());
        Poke();
      });
      cb->Bind(wxEVT_TEXT, [this, cb](wxCommandEvent& e) {
        e.Skip();
        if (applying_) return;
        // The flag is up while the typed text goes to the model, so a text event set off by that
        // is not taken for more typing.
        applying_ = true;
        Combo().SetCaption(FromWx(cb->GetValue()));
        applying_ = false;
      });
      w = cb;
    }
    Attach(w);
    // Must follow Attach, as Changed does nothing while there is no window.
    Changed(Prop::Items);
  }
  void ApplyBounds() override {
    if (Window()) PlaceAtToolkitHeight(Window(), Control());
  }
  void Changed(Prop what) override {
    wxWindow* w = Window();
    if (!w) return;
    // wxItemContainer is a base of both widget classes but not of wxWindow, so this sideways step
    // needs a dynamic_cast.
    wxItemContainer* items = dynamic_cast<wxItemContainer*>(w);
    applying_ = true;
    switch (what) {
      case Prop::Items: {
        // Clearing the items loses the selection too, hence the Select once they are filled in
        // again.
        items->Clear();
        TStrings* s = Combo().Items();
        for (int i = 0; i < s->Count(); ++i) items->Append(ToWx(s->Strings(i)));
        Select();
        break;
      }
      case Prop::ItemIndex:
        Select();
        break;
      case Prop::Caption:
        // In a pure list the text shown is that of the selected item, so a caption has nothing to
        // write.
        if (!list_) {
          wxComboBox* cb = static_cast<wxComboBox*>(w);
          if (cb->GetValue() != ToWx(Combo().Text())) cb->ChangeValue(ToWx(Combo().Text()));
        }
        break;
      default:
        // The base class runs with the flag down; it guards just the writes of items, selection
        // and text made here.
        applying_ = false;
        ControlPeer::Changed(what);
        break;
    }
    applying_ = false;
  }

 private:
  TComboBox& Combo() const { return static_cast<TComboBox&>(Control()); }
  void Select() {
    int idx = Combo().ItemIndex();
    wxItemContainer* items = dynamic_cast<wxItemContainer*>(Window());
    // An index outside the widget's items selects nothing. A pure list is then cleared, but an
    // editable box is left alone, since having no selected item is normal there while it holds
    // typed text.
    if (idx >= 0 && idx < static_cast<int>(items->GetCount()))
      items->SetSelection(idx);
    else if (list_)
      items->SetSelection(wxNOT_FOUND);
  }
  bool list_;
};

// The box of a check box or radio button fits the size such a control has in a Windows form
// (a 13-pixel box): without its padding, and without the label when the caption is empty (an
// empty label still asks for room beside the box). Otherwise GTK is given less than the
// widget needs and says so on every layout.
void FitIndicator(wxWindow* w, const std::string& caption) {
  GtkWidget* widget = static_cast<GtkWidget*>(w->GetHandle());
  if (!widget) return;
  // One style provider serves the whole process; it is made on the first call and kept.
  static GtkCssProvider* css = [] {
    GtkCssProvider* p = gtk_css_provider_new();
    gtk_css_provider_load_from_data(p, "checkbutton, radiobutton { padding: 0; }", -1, nullptr);
    return p;
  }();
  gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  if (GtkWidget* label = GTK_IS_BIN(widget) ? gtk_bin_get_child(GTK_BIN(widget)) : nullptr) {
    // Hiding alone would not last: a later gtk_widget_show_all would bring the empty label back.
    // Both settings follow the caption, so a text set later shows the label again.
    gtk_widget_set_no_show_all(label, caption.empty());
    gtk_widget_set_visible(label, !caption.empty());
  }
}

// A check box or radio button: Checked and Caption of the model shown on the wx control.
template <class Model, class Widget>
class CheckablePeer : public ControlPeer {
 public:
  // Makes no widget. The derived constructor creates one of type Widget and attaches it, which the
  // casts below rely on; until then Changed returns at once.
  explicit CheckablePeer(Model& c) : ControlPeer(c) {}
  void Changed(Prop what) override {
    Widget* b = static_cast<Widget*>(Window());
    if (!b) return;
    if (what == Prop::Checked) {
      ShowChecked(static_cast<Model&>(Control()).Checked());
      return;
    }
    if (what == Prop::Caption) {
      b->SetLabel(ToWx(Control().Caption()));
      // Runs after each new label, because the caption may have turned empty or stopped being so.
      FitIndicator(b, Control().Caption());
      return;
    }
    ControlPeer::Changed(what);
  }

 protected:
  // Needs a window. The flag keeps the widget's handler from reporting this as a click. RadioPeer
  // replaces the method, since a GTK radio button cannot be cleared by setting it to false.
  virtual void ShowChecked(bool checked) {
    applying_ = true;
    static_cast<Widget*>(Window())->SetValue(checked);
    applying_ = false;
  }
};

class CheckPeer : public CheckablePeer<TCheckBox, wxCheckBox> {
 public:
  explicit CheckPeer(TCheckBox& c) : CheckablePeer(c) {
    wxCheckBox* b = new wxCheckBox(ParentWindow(), wxID_ANY, ToWx(c.Caption()));
    b->SetValue(c.Checked());
    FitIndicator(b, c.Caption());
    b->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
      if (applying_) return;
      TCheckBox& box = static_cast<TCheckBox&>(Control());
      // The model decides; the box shows the model's state again.
      ShowChecked(box.Checked());
      // The widget had already flipped itself: with the model unchecked it went to checked and was
      // put back above. It changes for good when the model answers with Prop::Checked, so a model
      // that refuses the toggle keeps its box as it was.
      box.UserToggle();
      Poke();
    });
    Attach(b);
  }
};

// A left click passes through three steps: ReportMouseDown holds the press, the wx event notes the
// click in clicked_, and ReportMouseUp queues a call that tells the model of press, selection and
// release in that order. Selection by keyboard has no held press and goes to the model at once.
class RadioPeer : public CheckablePeer<TRadioButton, wxRadioButton> {
 public:
  explicit RadioPeer(TRadioButton& c) : CheckablePeer(c) {
    // Single buttons: the model keeps the group. GTK clears a radio button only by checking
    // another of its group: a hidden partner takes the check when the model clears it.
    wxRadioButton* b = new wxRadioButton(ParentWindow(), wxID_ANY, ToWx(c.Caption()),
                                         wxDefaultPosition, wxDefaultSize, wxRB_SINGLE);
    unchecked_ = gtk_radio_button_new_from_widget(GTK_RADIO_BUTTON(b->GetHandle()));
    // The partner sits in no container that would own it, so its floating reference is turned into
    // one held here; the destructor gives it back.
    g_object_ref_sink(unchecked_);
    FitIndicator(b, c.Caption());
    b->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) {
      if (applying_) return;
      TRadioButton& r = static_cast<TRadioButton&>(Control());
      ShowChecked(r.Checked());
      // A click of the mouse is reported with its press when the button is up again.
      if (pressHeld_) {
        clicked_ = true;
        return;
      }
      r.UserSelect();
      Poke();
    });
    Attach(b);
    // Comes after Attach, because ShowChecked does nothing without a window.
    ShowChecked(c.Checked());
  }
  ~RadioPeer() override {
    gtk_widget_destroy(unchecked_);
    g_object_unref(unchecked_);
  }

 protected:
  void ShowChecked(bool checked) override {
    wxRadioButton* b = static_cast<wxRadioButton*>(Window());
    if (!b) return;
    applying_ = true;
    // Both buttons are in one group, where checking one clears the other: checking the partner is
    // what unchecks the visible button.
    if (checked)
      b->SetValue(true);
    else
      gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(unchecked_), TRUE);
    applying_ = false;
  }
  // The button checks itself when the left button comes up over it. A handler of the press
  // that opens a window (a message box) would take that release away, and the option would
  // never be chosen: the press is held back and reported once the click is over, before the
  // check the click makes, as the class library reports them.
  void ReportMouseDown(TMouseButton button, TShiftState shift, int x, int y) override {
    // Just the left button checks the option, so presses of the others are reported without delay.
    if (button != mbLeft) {
      ControlPeer::ReportMouseDown(button, shift, x, y);
      return;
    }
    pressHeld_ = true;
    clicked_ = false;
    // Shift state and position are kept because the press is reported later, when the mouse may
    // have moved on.
    pressShift_ = shift;
    pressAt_ = TPoint(x, y);
  }
  void ReportMouseUp(TMouseButton button, TShiftState shift, int x, int y) override {
    if (button != mbLeft || !pressHeld_) {
      ControlPeer::ReportMouseUp(button, shift, x, y);
      return;
    }
    // After the toolkit's own handling of the release (which makes the click).
    wxTheApp->CallAfter(Guard([this, shift, x, y] {
      // A second release can be queued before the first call runs; it then finds no held press and
      // reports nothing twice.
      if (!pressHeld_) return;
      pressHeld_ = false;
      // The state is copied and reset before the model's handlers run. One of them may open a
      // message box, and a new press arriving meanwhile must start from clean flags.
      const bool clicked = clicked_;
      clicked_ = false;
      TRadioButton& r = static_cast<TRadioButton&>(Control());
      r.UserMouseDown(mbLeft, pressShift_, pressAt_.x, pressAt_.y);
      // A release away from the button brings no click, so the model then hears of press and
      // release without a selection.
      if (clicked) r.UserSelect();
      r.UserMouseUp(mbLeft, shift, x, y);
      Poke();
    }));
  }

 private:
  GtkWidget* unchecked_ = nullptr;
  bool pressHeld_ = false;
  bool clicked_ = false;
  TShiftState pressShift_ = 0;
  TPoint pressAt_;
};

class ListBoxPeer : public ControlPeer {
 public:
  explicit ListBoxPeer(TListBox& c) : ControlPeer(c) {
    wxListBox* l = new wxListBox(ParentWindow(), wxID_ANY);
    l->Bind(wxEVT_LISTBOX, [this](wxCommandEvent& e) {
      if (applying_) return;
      static_cast<TListBox&>(Control()).UserSelect(e.GetSelection());
      Poke();
    });
    // Row geometry for the model's row-under-cursor queries.
    l->Bind(wxEVT_MOTION, [this, l](wxMouseEvent& e) {
      e.Skip();
      TListBox& box = static_cast<TListBox&>(Control());
      // The height is measured on the first mouse move after the items change. While measuring
      // fails, as with fewer than two rows, the next move tries again and the model's height stays
      // as it is.
      if (rowHeight_ <= 0) Measure();
      if (rowHeight_ > 0) box.SetItemHeight(rowHeight_);
      int top = l->GetTopItem();
      if (top >= 0) box.SetTopIndex(top);
    });
    Attach(l);
    Changed(Prop::Items);
  }
  void Changed(Prop what) override {
    wxListBox* l = static_cast<wxListBox*>(Window());
    if (!l) return;
    TListBox& box = static_cast<TListBox&>(Control());
    applying_ = true;
    switch (what) {
      case Prop::Items: {
        wxArrayString rows;
        for (int i = 0; i < box.Items()->Count(); ++i) rows.Add(ToWx(box.Items()->Strings(i)));
        l->Set(rows);
        // New rows may have another height; zero makes the next mouse move measure again.
        rowHeight_ = 0;
        Select(box);
        break;
      }
      case Prop::ItemIndex:
        Select(box);
        break;
      default:
        applying_ = false;
        ControlPeer::Changed(what);
        break;
    }
    applying_ = false;
  }

 private:
  void Select(TListBox& box) {
    wxListBox* l = static_cast<wxListBox*>(Window());
    int idx = box.ItemIndex();
    if (idx >= 0 && idx < static_cast<int>(l->GetCount()))
      l->SetSelection(idx);
    else
      l->SetSelection(wxNOT_FOUND);
  }
  // Probes downwards at x = 4, pixel by pixel, for the top row and then for the first different
  // row. If they begin at y = 1 and y = 25, a row is 24 high. When no second row turns up within
  // 200 pixels, rowHeight_ stays 0.
  void Measure() {
    wxListBox* l = static_cast<wxListBox*>(Window());
    if (l->GetCount() < 2) return;
    int first = -1;
    for (int y = 0; y < 200; ++y) {
      int hit = l->HitTest(wxPoint(4, y));
      if (hit == l->GetTopItem() && first < 0) first = y;
      if (first >= 0 && hit != wxNOT_FOUND && hit != l->GetTopItem()) {
        rowHeight_ = y - first;
        return;
      }
    }
  }
  int rowHeight_ = 0;
};

class ListViewPeer : public ControlPeer {
 public:
  explicit ListViewPeer(TListView& c) : ControlPeer(c) {
    wxListCtrl* l = new wxListCtrl(ParentWindow(), wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                   wxLC_REPORT | wxLC_SINGLE_SEL);
    l->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& e) {
      if (applying_) return;
      static_cast<TListView&>(Control()).UserSelect(static_cast<int>(e.GetIndex()));
      Poke();
    });
    Attach(l);
    Changed(Prop::Items);
  }
  void Changed(Prop what) override {
    wxListCtrl* l = static_cast<wxListCtrl*>(Window());
    if (!l) return;
    TListView& v = static_cast<TListView&>(Control());
    applying_ = true;
    switch (what) {
      case Prop::Items:
      case Prop::Images:
      case Prop::Style:
        Rebuild(l, v);
        break;
      case Prop::ItemIndex:
        Select(l, v);
        break;
      default:
        applying_ = false;
        ControlPeer::Changed(what);
        break;
    }
    applying_ = false;
  }

 private:
  // Builds columns, images and rows anew from the model, so a change in one of them needs no
  // bookkeeping of what was there before.
  void Rebuild(wxListCtrl* l, TListView& v) {
    l->ClearAll();
    images_.reset();
    if (TImageList* state = v.StateImages()) {
      images_.reset(new wxImageList(state->Width(), state->Height(), true));
      for (int i = 0; i < state->Count(); ++i) {
        const TBitmap* b = state->Image(i);
        if (b) images_->Add(ToWxBitmapKeyed(*b, state->TransparentKey()));
      }
      l->SetImageList(images_.get(), wxIMAGE_LIST_SMALL);
    }
    for (int c = 0; c < v.ColumnCount(); ++c)
      l->InsertColumn(c, ToWx(v.Column(c).Caption), wxLIST_FORMAT_LEFT, v.Column(c).Width);
    // Report mode shows rows through its columns, so a list without columns gets an untitled one
    // as wide as the control.
    if (v.ColumnCount() == 0) l->InsertColumn(0, "", wxLIST_FORMAT_LEFT, v.Width());
    for (int i = 0; i < v.Count(); ++i) {
      TListItem* item = v.Items(i);
      // A state index of 0 or more wins over the image index. Both count in the list made from
      // StateImages: state -1 and image 2 show picture 2. Without that list the row gets -1, no
      // picture.
      int image = item->StateIndex() >= 0 ? item->StateIndex() : item->ImageIndex();
      long row = l->InsertItem(i, ToWx(item->Caption()), images_ ? image : -1);
      TStrings* subs = item->SubItems();
      // Column 0 holds the caption, so sub-item s goes to column s + 1. With three columns,
      // sub-items 0 and 1 are shown and further ones left out.
      for (int s = 0; s < subs->Count() && s + 1 < l->GetColumnCount(); ++s)
        l->SetItem(row, s + 1, ToWx(subs->Strings(s)));
    }
    Select(l, v);
  }
  void Select(wxListCtrl* l, TListView& v) {
    int idx = v.ItemIndex();
    // Visits the rows one by one, setting the state on the chosen row and clearing it on the
    // others; an index of -1 clears them all. The last argument limits the change to the selected
    // state.
    for (long i = 0; i < l->GetItemCount(); ++i)
      l->SetItemState(i, i == idx ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
  }
  // SetImageList does not take the list over, so it must stay alive here while the control draws
  // from it.
  std::unique_ptr<wxImageList> images_;
};

class DatePeer : public ControlPeer {
 public:
  explicit DatePeer(TDateTimePicker& c) : ControlPeer(c) {
    wxDatePickerCtrl* d = new wxDatePickerCtrl(ParentWindow(), wxID_ANY, ToWxDate(c.Date()),
                                               wxDefaultPosition, wxDefaultSize, wxDP_DROPDOWN);
    d->Bind(wxEVT_DATE_CHANGED, [this](wxDateEvent& e) {
      if (applying_) return;
      TDateTimePicker& p = static_cast<TDateTimePicker&>(Control());
      // The picker knows days only, so the model's time of day is carried over: 45000.75 with day
      // 45010 chosen becomes 45010.75.
      double frac = p.Date() - std::floor(p.Date());
      p.UserSetDate(FromWxDate(e.GetDate()) + frac);
      Poke();
    });
    Attach(d);
  }
  void ApplyBounds() override {
    if (Window()) PlaceAtToolkitHeight(Window(), Control());
  }
  void Changed(Prop what) override {
    wxDatePickerCtrl* d = static_cast<wxDatePickerCtrl*>(Window());
    if (!d) return;
    if (what == Prop::Date) {
      applying_ = true;
      d->SetValue(ToWxDate(static_cast<TDateTimePicker&>(Control()).Date()));
      applying_ = false;
      return;
    }
    ControlPeer::Changed(what);
  }

 private:
  static wxDateTime ToWxDate(TDateTime v) {
    int y, m, dd;
    DecodeDate(v, y, m, dd);
    // A year outside 1601 to 9999 shows today's date instead; the model's own date is not touched
    // by that. Months count from 0 in wx, so March, 3 in the model, is passed as 2, and FromWxDate
    // adds the 1 again.
    if (y < 1601 || y > 9999) return wxDateTime::Today();
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(dd),
                      static_cast<wxDateTime::Month>(m - 1), y);
  }
  static TDateTime FromWxDate(const wxDateTime& d) {
    return EncodeDate(d.GetYear(), static_cast<int>(d.GetMonth()) + 1, d.GetDay());
  }
};

}  // namespace

// Returns null when the component is no control, has a kind not listed, or has a parent without a
// peer that can host children; the parent's peer must therefore exist first. Forms need no parent
// and are handled before that test. The casts trust Kind to match the real class.
std::unique_ptr<Peer> CreateControlPeer(TComponent& component) {
  switch (component.Kind()) {
    case Kind::Form:
      return std::make_unique<FormPeer>(static_cast<TForm&>(component));
    default:
      break;
  }
  TControl* control = dynamic_cast<TControl*>(&component);
  if (!control) return nullptr;
  // Controls need their parent's window.
  TWinControl* parent = control->Parent();
  ControlPeer* pp = parent ? dynamic_cast<ControlPeer*>(parent->Peer()) : nullptr;
  if (!pp || !pp->ChildHost()) return nullptr;
  switch (component.Kind()) {
    case Kind::Label:
    case Kind::Image:
    case Kind::ToolButton:
    case Kind::SpeedButton:
      return std::make_unique<GraphicPeer>(*control);
    case Kind::Panel:
    case Kind::ScrollBox:
    case Kind::ToolBar:
      return std::make_unique<CanvasPeer>(static_cast<TWinControl&>(component));
    case Kind::Button:
    case Kind::BitBtn:
      return std::make_unique<ButtonPeer>(static_cast<TButton&>(component));
    case Kind::Edit:
      return std::make_unique<EditPeer>(static_cast<TEdit&>(component), false, false);
    case Kind::Memo:
      return std::make_unique<EditPeer>(static_cast<TEdit&>(component), true, false);
    case Kind::RichEdit:
      return std::make_unique<EditPeer>(static_cast<TEdit&>(component), true, true);
    case Kind::ComboBox:
      return std::make_unique<ComboPeer>(static_cast<TComboBox&>(component));
    case Kind::CheckBox:
      return std::make_unique<CheckPeer>(static_cast<TCheckBox&>(component));
    case Kind::RadioButton:
      return std::make_unique<RadioPeer>(static_cast<TRadioButton&>(component));
    case Kind::ListBox:
      return std::make_unique<ListBoxPeer>(static_cast<TListBox&>(component));
    case Kind::ListView:
      return std::make_unique<ListViewPeer>(static_cast<TListView&>(component));
    case Kind::DateTimePicker:
      return std::make_unique<DatePeer>(static_cast<TDateTimePicker&>(component));
    default:
      return nullptr;
  }
}

}  // namespace wxn
}  // namespace platform
