// TPanel, TScrollBox, TImage and TTimer.
#pragma once

#include <cstdint>

#include "platform/ui/Controls.h"

class TPanel : public TWinControl {
 public:
  explicit TPanel(TComponent* AOwner);
  platform::Kind Kind() const override { return platform::Kind::Panel; }
  TBevelCut BevelOuter() const { return bevelOuter_; }
  void SetBevelOuter(TBevelCut v) { bevelOuter_ = v; Changed(platform::Prop::Style); }
  TBevelCut BevelInner() const { return bevelInner_; }
  void SetBevelInner(TBevelCut v) { bevelInner_ = v; Changed(platform::Prop::Style); }
  int BevelWidth() const { return bevelWidth_; }
  void SetBevelWidth(int v) { bevelWidth_ = v; Changed(platform::Prop::Style); }
  // With AutoSize the panel takes the size of the extent of its visible children.
  void SetAutoSize(bool v) override;
  void FitToChildren();

 protected:
  void ChildChanged() override;

 private:
  bool fitting_ = false;
  TBevelCut bevelOuter_ = bvRaised;
  TBevelCut bevelInner_ = bvNone;
  int bevelWidth_ = 1;
};

class TScrollBox : public TWinControl {
 public:
  explicit TScrollBox(TComponent* AOwner);
  platform::Kind Kind() const override { return platform::Kind::ScrollBox; }
};

class TImage : public TControl {
 public:
  explicit TImage(TComponent* AOwner);
  platform::Kind Kind() const override { return platform::Kind::Image; }
  TPicture* Picture() { return &picture_; }
  const TPicture* Picture() const { return &picture_; }
  // The picture's bitmap canvas (drawing on it changes the picture).
  TCanvas* Canvas() { return picture_.Bitmap()->Canvas(); }
  bool Stretch() const { return stretch_; }
  void SetStretch(bool v);
  bool Center() const { return center_; }
  void SetCenter(bool v);
  // With AutoSize the image takes its picture's size whenever the picture changes.
  void SetAutoSize(bool v) override;
  // Tells the peer and the layout that the picture's pixels were changed in place.
  void PictureChanged();

 private:
  TPicture picture_;
  bool stretch_ = false;
  bool center_ = false;
};

// Fires OnTimer every Interval milliseconds while Enabled, only from the loop (never inside
// another handler). Enabling it, or changing the interval, starts the period anew.
class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* AOwner);
  ~TTimer() override;
  platform::Kind Kind() const override { return platform::Kind::Timer; }
  unsigned Interval() const { return interval_; }
  void SetInterval(unsigned ms);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  TNotifyEvent OnTimer;

  // Loop internals: whether it runs, when it is next due, firing it.
  bool Running() const { return enabled_ && interval_ > 0; }
  std::int64_t DueAt() const { return dueAt_; }
  void Fire(std::int64_t now);

 private:
  void Restart();
  unsigned interval_ = 1000;
  bool enabled_ = true;
  std::int64_t dueAt_ = 0;
};
