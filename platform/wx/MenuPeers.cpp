// Menu peers: the main menu as the form's wx menu bar, pop-up menus built when they pop up,
// and the map between wx ids and the model's items.
#include <map>

#include "platform/ui/Application.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/wx/WxPeers.h"
#include "platform/wx/WxUtil.h"

namespace platform {
namespace wxn {

namespace {

// Builds wx menus from the model's items and finds the way back from a wx id or wxMenu to its
// item. Both builders prune the shared maps and then let Fill walk the item tree, entering ids and
// sub-menus as it goes. Pop-up menus are built afresh for each use, whereas a change to a main
// menu is written to the live wx item or, where that cannot be done, leads to a queued rebuild of
// the bar. The maps hold plain item pointers, so a liveness token beside them tells whether one
// may still be used.
struct ItemRef {
  TMenuItem* item = nullptr;
  std::weak_ptr<int> alive;
};

std::map<int, ItemRef>& Ids() {
  static std::map<int, ItemRef> ids;
  return ids;
}
// The reverse of Ids: IdFor enters an item in both maps, and Prune takes it out of both.
std::map<const TMenuItem*, int>& IdOf() {
  static std::map<const TMenuItem*, int> ids;
  return ids;
}
// The wxMenu pointer serves as a key and is not followed, so an entry may outlast its menu.
std::map<wxMenu*, ItemRef>& Menus() {
  static std::map<wxMenu*, ItemRef> menus;
  return menus;
}

int IdFor(TMenuItem* item) {
  auto it = IdOf().find(item);
  if (it != IdOf().end()) {
    ItemRef& ref = Ids()[it->second];
    // A freed item's address can be given to a new one. The expired token shows that, and the new
    // item gets an id of its own; a living item keeps its id through rebuilds.
    if (!ref.alive.expired() && ref.item == item) return it->second;
  }
  int id = wxWindow::NewControlId();
  // When wx has no free id, one is made from the size of the map: with 12 entries it is
  // wxID_HIGHEST + 1012.
  if (id == wxID_NONE) id = wxID_HIGHEST + 1000 + static_cast<int>(Ids().size());
  Ids()[id] = ItemRef{item, item->Liveness()};
  IdOf()[item] = id;
  return id;
}

// Forgets the ids of freed items.
void Prune() {
  for (auto it = Ids().begin(); it != Ids().end();) {
    if (it->second.alive.expired()) {
      // The freed item's pointer is used as a key alone. Pruning has to come before Fill: a new
      // item at the same address would otherwise lose the id it had just been given.
      IdOf().erase(it->second.item);
      wxWindow::UnreserveControlId(it->first);
      it = Ids().erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = Menus().begin(); it != Menus().end();) {
    if (it->second.alive.expired())
      it = Menus().erase(it);
    else
      ++it;
  }
}

std::string MenuLabel(const TMenuItem& item) {
  // The class library's "&" marks the mnemonic as wx's does; the short-cut's text stands at the
  // right of the caption.
  const std::string shortCut = ShortCutToText(item.ShortCut());
  // wx takes what follows the tab as the accelerator: "Save" with the short-cut "Ctrl+S" gives
  // "Save\tCtrl+S".
  return shortCut.empty() ? item.Caption() : item.Caption() + "\t" + shortCut;
}

// Radio items count as check items too, so wx does no grouping of its own among neighbours.
bool WantsCheck(const TMenuItem& item) {
  return item.AutoCheck() || item.Checked() || item.RadioItem();
}

void Fill(wxMenu* menu, TMenuItem& parent, TImageList* images) {
  for (int i = 0; i < parent.Count(); ++i) {
    TMenuItem* item = parent.Items(i);
    if (!item || !item->Visible()) continue;
    if (item->IsSeparator()) {
      menu->AppendSeparator();
      continue;
    }
    int id = IdFor(item);
    if (item->Count() > 0) {
      wxMenu* sub = new wxMenu;
      Menus()[sub] = ItemRef{item, item->Liveness()};
      Fill(sub, *item, images);
      // AppendSubMenu gives the entry an id other than the one from IdFor. MenuItemPeer thus does
      // not find it in the bar, and a change to such an item ends in a rebuild.
      wxMenuItem* mi = menu->AppendSubMenu(sub, wxn::ToWx(MenuLabel(*item)));
      mi->Enable(item->Enabled());
      continue;
    }
    wxMenuItem* mi = new wxMenuItem(menu, id, wxn::ToWx(MenuLabel(*item)), wxn::ToWx(item->Hint()),
                                    WantsCheck(*item) ? wxITEM_CHECK : wxITEM_NORMAL);
    if (!WantsCheck(*item) && images && item->ImageIndex() >= 0) {
      const TBitmap* b = images->Image(item->ImageIndex());
      if (b && !b->Empty()) mi->SetBitmap(ToWxBitmapKeyed(*b, images->TransparentKey()));
    }
    menu->Append(mi);
    // Check and Enable act on the native item, which is there once the item has been appended.
    if (WantsCheck(*item)) mi->Check(item->Checked());
    mi->Enable(item->Enabled());
  }
}

TForm* FormOfMenu(const TMenu* menu) {
  if (!Application || !menu) return nullptr;
  for (TForm* f : Application->Forms())
    if (f->Menu() == menu) return f;
  return nullptr;
}

class MenuPeer : public Peer {
 public:
  explicit MenuPeer(TMenu& menu) : menu_(menu) {}
  void Changed(Prop what) override {
    if (menu_.Kind() != Kind::MainMenu) return;  // pop-ups are built when they pop up
    if (what == Prop::Items || what == Prop::Images) ScheduleRebuild(&menu_);
  }
  static void ScheduleRebuild(TMenu* menu) {
    TForm* form = FormOfMenu(menu);
    FormPeer* fp = PeerOfForm(form);
    if (!fp || !fp->Frame()) return;
    std::weak_ptr<int> alive = form->Liveness();
    static std::map<TForm*, bool> queued;
    // Several changes in a row share one rebuild: the first queues it, and the others return here
    // until it has run.
    if (queued[form]) return;
    queued[form] = true;
    fp->Frame()->CallAfter([form, alive] {
      // Erased before the liveness test, so that a new form at the same address is not held back
      // by an old entry.
      queued.erase(form);
      if (alive.expired()) return;
      if (FormPeer* p = PeerOfForm(form)) p->RebuildMenuBar();
    });
  }

 private:
  TMenu& menu_;
};

class MenuItemPeer : public Peer {
 public:
  explicit MenuItemPeer(TMenuItem& item) : item_(item) {}
  void Changed(Prop what) override {
    TMenu* menu = item_.Menu();
    if (!menu || menu->Kind() != Kind::MainMenu) return;
    TForm* form = FormOfMenu(menu);
    FormPeer* fp = PeerOfForm(form);
    wxMenuBar* bar = fp && fp->Frame() ? fp->Frame()->GetMenuBar() : nullptr;
    if (!bar) return;
    auto it = IdOf().find(&item_);
    // Null when the item has no id yet or its id is not in the current bar, as with hidden items;
    // most changes then fall through to the rebuild.
    wxMenuItem* mi = it != IdOf().end() ? bar->FindItem(it->second) : nullptr;
    switch (what) {
      case Prop::Enabled:
        if (mi) {
          mi->Enable(item_.Enabled());
          return;
        }
        // A top-level menu or a sub-menu: enable its title.
        break;
      case Prop::Checked:
        // An item built as a plain one cannot take a check mark; the rebuild creates it again as a
        // check item.
        if (mi && mi->IsCheckable()) {
          mi->Check(item_.Checked());
          return;
        }
        break;
      case Prop::Caption:
        if (mi) {
          mi->SetItemLabel(ToWx(MenuLabel(item_)));
          return;
        }
        break;
      case Prop::Hint:
        return;
      default:
        break;
    }
    MenuPeer::ScheduleRebuild(menu);
  }

 private:
  TMenuItem& item_;
};

}  // namespace

wxMenuBar* BuildMenuBar(TMenu& menu) {
  Prune();
  wxMenuBar* bar = new wxMenuBar;
  TMenuItem* root = menu.Items();
  for (int i = 0; i < root->Count(); ++i) {
    TMenuItem* item = root->Items(i);
    if (!item || !item->Visible() || item->IsSeparator()) continue;
    wxMenu* sub = new wxMenu;
    Menus()[sub] = ItemRef{item, item->Liveness()};
    Fill(sub, *item, menu.Images());
    bar->Append(sub, ToWx(MenuLabel(*item)));
    // The position comes from the bar and not from i, because skipped items leave no gap: if item
    // 0 is hidden, item 1 stands at position 0.
    bar->EnableTop(bar->GetMenuCount() - 1, item->Enabled());
  }
  return bar;
}

wxMenu* BuildPopupMenu(TMenu& menu) {
  Prune();
  wxMenu* popup = new wxMenu;
  // The root item stands for the pop-up itself, guarded by the liveness of the menu.
  Menus()[popup] = ItemRef{menu.Items(), menu.Liveness()};
  Fill(popup, *menu.Items(), menu.Images());
  return popup;
}

// Null for an unknown id and for an item freed since the menu was built, so a late menu event does
// not reach a dead item.
TMenuItem* MenuItemById(int id) {
  auto it = Ids().find(id);
  if (it == Ids().end() || it->second.alive.expired()) return nullptr;
  return it->second.item;
}

// Reads the label from the live menu bar, not from the model; the result is empty for pop-up items
// and others the bar does not find.
std::string NativeMenuItemText(TMenuItem& item) {
  TMenu* menu = item.Menu();
  FormPeer* fp = PeerOfForm(FormOfMenu(menu));
  wxMenuBar* bar = fp && fp->Frame() ? fp->Frame()->GetMenuBar() : nullptr;
  auto it = IdOf().find(&item);
  wxMenuItem* mi = bar && it != IdOf().end() ? bar->FindItem(it->second) : nullptr;
  return mi ? FromWx(mi->GetItemLabel()) : std::string();
}

TMenuItem* MenuItemOfWxMenu(wxMenu* menu) {
  auto it = Menus().find(menu);
  if (it == Menus().end() || it->second.alive.expired()) return nullptr;
  return it->second.item;
}

std::unique_ptr<Peer> CreateMenuPeer(TComponent& component) {
  switch (component.Kind()) {
    case Kind::MainMenu:
    case Kind::PopupMenu:
      return std::make_unique<MenuPeer>(static_cast<TMenu&>(component));
    case Kind::MenuItem:
      return std::make_unique<MenuItemPeer>(static_cast<TMenuItem&>(component));
    default:
      return nullptr;
  }
}

}  // namespace wxn
}  // namespace platform
