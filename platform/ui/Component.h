// TComponent: the base of every model component: owner, owned components (freed with it),
// Name, Tag, and the peer a backend gives it when it is realised.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Backend.h"
#include "platform/ui/Types.h"

class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return owner_; }
  const std::string& Name() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }
  int Tag() const { return tag_; }
  void SetTag(int tag) { tag_ = tag; }

  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int index) const;
  TComponent* FindComponent(const std::string& name) const;

  virtual platform::Kind Kind() const { return platform::Kind::Component; }

  // The backend's peer; null until the component is realised (and always in a backend
  // without peers).
  platform::Peer* Peer() const { return peer_.get(); }
  bool Realized() const { return realized_; }
  // Makes the peer now (and, for controls, those of the children). Safe to call twice.
  virtual void Realize();
  // Destroys the peer (and those of the children); the model keeps its state.
  virtual void Unrealize();

  // True while the destructor runs.
  bool Destroying() const { return destroying_; }
  // Expires when the component is freed (for work queued to the loop).
  std::weak_ptr<int> Liveness() const { return alive_; }

  // Tells the peer that a property changed.
  void Changed(platform::Prop what);

 protected:
  void MarkDestroying() { destroying_ = true; }

 private:
  void Insert(TComponent* child);
  void Remove(TComponent* child);

  TComponent* owner_ = nullptr;
  std::vector<TComponent*> components_;
  std::string name_;
  int tag_ = 0;
  bool realized_ = false;
  bool destroying_ = false;
  std::unique_ptr<platform::Peer> peer_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
