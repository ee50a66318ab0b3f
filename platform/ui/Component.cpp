// TComponent: ownership, names and the peer.
#include "platform/ui/Component.h"

#include <algorithm>

TComponent::TComponent(TComponent* AOwner) : owner_(AOwner) {
  if (owner_) owner_->Insert(this);
}

TComponent::~TComponent() {
  destroying_ = true;
  // Expires the Liveness tokens before the children are freed, so queued work that tests one
  // leaves this object alone.
  alive_.reset();
  // Owned components go first, the last made first.
  while (!components_.empty()) {
    TComponent* child = components_.back();
    components_.pop_back();
    // With owner_ cleared, the child's destructor skips its Remove call into this half-destroyed
    // owner.
    child->owner_ = nullptr;
    delete child;
  }
  peer_.reset();
  if (owner_) owner_->Remove(this);
}

TComponent* TComponent::Components(int index) const {
  if (index < 0 || index >= ComponentCount()) return nullptr;
  return components_[static_cast<size_t>(index)];
}

TComponent* TComponent::FindComponent(const std::string& name) const {
  for (TComponent* c : components_)
    if (c->name_ == name) return c;
  return nullptr;
}

void TComponent::Realize() {
  if (realized_) return;
  // Set before CreatePeer so that a nested call returns early. It also stays true when the backend
  // makes no peer.
  realized_ = true;
  peer_ = platform::CurrentBackend().CreatePeer(*this);
}

void TComponent::Unrealize() {
  peer_.reset();
  realized_ = false;
}

void TComponent::Changed(platform::Prop what) {
  // Without a peer the change is simply not reported; the model already holds the new value.
  if (peer_ && !destroying_) peer_->Changed(what);
}

void TComponent::Insert(TComponent* child) { components_.push_back(child); }

void TComponent::Remove(TComponent* child) {
  auto it = std::find(components_.begin(), components_.end(), child);
  if (it != components_.end()) components_.erase(it);
}
