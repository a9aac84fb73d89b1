/*
 * Celebrates a person's new day in a pop-up and pays its income reward no more than once per
 * showing. Open stores the day in info, OnPreOpen works out the reward and writes the day to disk
 * as pending, and OnOpen puts the pooled figure on show. Both buttons and CloseWindow lead to
 * Collect, which pays and closes; OnClose then returns the figure and runs the closing steps. The
 * saved pending value goes from the day to its negative and then to 0, and ShowUnclaimed resumes
 * from whichever of these an earlier run left.
 */
#include "game/screens/DayWindow.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteInfo.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "game/assets/ObjectPool.h"
#include "game/economy/DayInfo.h"
#include "game/economy/GameConst.h"
#include "game/economy/PersonData.h"
#include "game/economy/PersonMgr.h"
#include "game/economy/ToolMgr.h"
#include "game/frame/SendType.h"
#include "game/rewards/RewardData.h"
#include "game/rewards/RewardMgr.h"
#include "game/scene/PersonEntity.h"
#include "game/scene/Util.h"
#include "game/screens/MainWindow.h"
#include "game/services/AdMediator.h"
#include "game/services/RateMgr.h"
#include "game/store/LocalDataBuffer.h"
#include "game/store/LocalDataBufferDriver.h"
#include "game/tables/RefLanguage.h"

namespace {

constexpr const char* kPeopleFolder = "People";
constexpr const char* kIdleState = "idle";

// The text found under the key is itself the pattern; if its placeholders cannot be filled, the
// unfilled pattern is returned.
std::string Localised(const char* key, const std::vector<std::string>& args) {
  const std::string pattern = RefLanguage::GetValue(key);
  return RefLanguage::GetValueParam(pattern.c_str(), args).value_or(pattern);
}

// Progress runs from the heaviest to the lightest weight: 0 gives MaxWeight, 1 gives MinWeight and
// 0.5 the middle of the two. Values outside 0 to 1 are clamped, so the label stays between those
// weights.
std::string WeightText(float progress) {
  const double p = std::clamp(static_cast<double>(progress), 0.0, 1.0);
  return ToolMgr::ToFixed(ToolMgr::Lerp(GameConst::MaxWeight, GameConst::MinWeight, p), 1) + "kg";
}

// Walks depth first and writes the layer on each object, since the parts of a figure carry their
// own layers. A null object ends that branch.
void SetLayerRecursively(engine::GameObject* object, int layer) {
  if (!object) return;
  object->layer = layer;
  engine::Transform* t = object->transform();
  for (int i = 0; i < t->childCount(); ++i) SetLayerRecursively(t->GetChild(i)->gameObject(), layer);
}

// The gym figures are scene sprites, which the interface does not draw by itself. Placed on the
// window's figure root, this draws every sprite below it in the interface, in the order the gym
// camera would (sorting order, then far to near, then hierarchy), so the figure looks the same.
class FigureInInterface : public engine::Component, public engine::UiDrawable {
 public:
  // Starts at the children, so a sprite on the figure root itself is not drawn. The list is
  // gathered anew on each call and thus follows the current pose.
  void PopulateUi(engine::DrawList& list, const engine::UiNodeRect& node, float alpha) const override {
    std::vector<Part> parts;
    for (int i = 0; i < transform()->childCount(); ++i) Collect(*transform()->GetChild(i), node, parts);
    // The sort has to be stable: parts equal in both order and depth keep the hierarchy order in
    // which Collect found them. With equal sorting orders and depths of 5 and 1, the part at 5 is
    // drawn first and the part at 1 covers it.
    std::stable_sort(parts.begin(), parts.end(), [](const Part& a, const Part& b) {
      if (a.renderer->sortingOrder != b.renderer->sortingOrder)
        return a.renderer->sortingOrder < b.renderer->sortingOrder;
      return a.z > b.z;
    });
    for (const Part& part : parts) Draw(list, part, alpha);
  }

 private:
  // The renderer is borrowed, so a Part must not outlive the PopulateUi call that gathered it.
  struct Part {
    const engine::SpriteRenderer* renderer;
    engine::Affine2 world;
    float z;
  };

  static void Collect(const engine::Transform& t, const engine::UiNodeRect& parent, std::vector<Part>& out) {
    const engine::GameObject& object = *t.gameObject();
    // An inactive object, or one waiting to be destroyed, hides its whole branch.
    if (!object.activeSelf() || object.IsDestroyQueued()) return;
    const engine::UiNodeRect node = engine::UiRect::Child(parent, t);
    // A missing or disabled renderer, or one without a sprite, leaves out this object alone; its
    // children are still visited below.
    if (const auto* renderer = object.GetComponent<engine::SpriteRenderer>();
        renderer && renderer->enabled() && renderer->sprite) {
      out.push_back({renderer, node.world, t.position().z});
    }
    for (int i = 0; i < t.childCount(); ++i) Collect(*t.GetChild(i), node, out);
  }

  static void Draw(engine::DrawList& list, const Part& part, float alpha) {
    const engine::SpriteRenderer& r = *part.renderer;
    const engine::Vec2 size = r.Size();
    // Parts with no area or no opacity add nothing to the picture and are left out of the list.
    if (size.x <= 0.0f || size.y <= 0.0f || r.color.a * alpha <= 0.0f) return;
    const engine::Vec2 half = size * 0.5f;
    // A flip swaps the texture ends and leaves the corners in place: with flipX, u runs from 1 to
    // 0 across the same quad.
    const engine::Vec2 uvMin{r.flipX ? 1.0f : 0.0f, r.flipY ? 1.0f : 0.0f};
    const engine::Vec2 uvMax{r.flipX ? 0.0f : 1.0f, r.flipY ? 0.0f : 1.0f};
    const engine::Vec2 axis = part.world.AxisScale();
    const engine::Color color{r.color.r, r.color.g, r.color.b, r.color.a * alpha};
    // The three corners lie half a size from the centre and go through the part's transform, so
    // they carry its rotation and scale. The size passed beside them is scaled separately by the
    // axis scale.
    list.AddQuad(r.sprite, {size.x * axis.x, size.y * axis.y}, part.world.Apply({-half.x, -half.y}),
                 part.world.Apply({half.x, -half.y}), part.world.Apply({-half.x, half.y}), color, uvMin,
                 uvMax);
  }
};

}  // namespace

// Early days are worth more seconds: at an income of 10 per second, day 2 gives 800, day 3 gives
// 550 and day 5 or later gives 250. Anything below 3, zero included, falls in the first band.
int DayWindow::RewardSeconds(int day) {
  if (day < 3) return 80;
  if (day == 3) return 55;
  if (day == 4) return 40;
  return 25;
}

// Person 7 gets the key "LastWeight_Id7". The constant must keep its "{0}": without it find
// returns npos and replace throws.
std::string DayWindow::LastWeightKeyOf(int personId) const {
  std::string key = LastWeightKey;
  key.replace(key.find("{0}"), 3, std::to_string(personId));
  return key;
}

std::string DayWindow::PendingDayKeyOf(int personId) {
  std::string key = PendingDayKey;
  key.replace(key.find("{0}"), 3, std::to_string(personId));
  return key;
}

// A caller that needs the state on disk at once follows this with SaveNow.
void DayWindow::SetPendingDay(const DayInfo& dayInfo, int value) {
  LocalDataBuffer::SetInt(PendingDayKeyOf(dayInfo.PersonId()), value);
}

// With no day set or nothing stored the result is 0, which WeightText turns into the full starting
// weight.
float DayWindow::LastProgress() const {
  if (!info) return 0.0f;
  return LocalDataBuffer::GetFloat(LastWeightKeyOf(info->PersonId()), 0.0f);
}

// The person comes from info, so without a day the value is dropped. RunClosingSteps sets info for
// this reason.
void DayWindow::SetLastProgress(float value) {
  if (!info) return;
  LocalDataBuffer::SetFloat(LastWeightKeyOf(info->PersonId()), value);
}

// ---- creation -----------------------------------------------------------------------------------

void DayWindow::InitCtrl() {
  btnCollect = Util::GetChildControl<engine::Button>(this, "btn_collect");
  // The same object as the button: this is the background that turns grey while no video is ready.
  imgAd = Util::GetChildControl<engine::Image>(this, "btn_collect");
  btnClose = Util::GetChildControl<engine::Button>(this, "BtnClose");
  txtGet = Util::GetChildControl<engine::Text>(this, "energy");
  txtTittle = Util::GetChildControl<engine::Text>(this, "Title/Text");
  txtAdTimes = Util::GetChildControl<engine::Text>(this, "btn_collect/x2/Text");
  if (auto* personRoot = Util::GetChildControl<engine::GameObject>(this, "PersonRoot")) {
    root = personRoot->transform();
    Util::AddMissingComponent<FigureInInterface>(personRoot);
  }
  txtPreWeight = Util::GetChildControl<engine::Text>(this, "PreDayWeight");
  txtCurWeight = Util::GetChildControl<engine::Text>(this, "CurDayWeight");
  // A missing part is reported and setup goes on; the listeners below are attached to the buttons
  // that were found.
  if (!btnCollect || !btnClose || !txtGet || !txtTittle || !root) {
    engine::Log::Error(
        "DayWindow: the template lacks one of btn_collect, BtnClose, energy, Title/Text, PersonRoot");
  }

  Util::SetText(txtAdTimes, Localised("x{0}", {std::to_string(AdTimes)}));
  if (btnClose) btnClose->onClick.AddListener([this] { OnBtnClose(); });
  if (btnCollect) btnCollect->onClick.AddListener([this] { OnBtnCollect(); });
}

void DayWindow::OnDestroy() {
  ClearMsg();
  t.Kill(false);
}

// ---- opening ------------------------------------------------------------------------------------

void DayWindow::Open(DayInfo& dayInfo) {
  // Must come before OpenWindow, because the opening steps read info. The pointer is borrowed, so
  // the day has to stay alive until OnClose clears it.
  info = &dayInfo;
  Util::SetText(txtTittle, Localised("Day {0}", {std::to_string(dayInfo.CurrentDay())}));
  WindowMgr::Instance().OpenWindow<DayWindow>();
}

void DayWindow::OnPreOpen() {
  // The window object is used again for later days, so each showing starts unpaid.
  collected = false;
  RefreshAdSprite(AdMediator::Instance().IsReadyReward());
  if (!info) {
    // Opened by name with no day to celebrate: an empty card, nothing to pay.
    time = 0;
    reward = 0.0;
    Util::SetText(txtGet, ToolMgr::GetCoinString(reward));
    return;
  }
  time = RewardSeconds(info->CurrentDay());
  // Income is refreshed first so that the reward rests on the current rate. The product feeds the
  // label; Collect pays in seconds, not from this amount.
  PersonMgr::Instance().RefreshIps();
  reward = PersonMgr::Instance().Ips() * time;
  Util::SetText(txtGet, ToolMgr::GetCoinString(reward));
  // On the disk before the player can leave: a quit or a kill brings this window back.
  SetPendingDay(*info, info->CurrentDay());
  LocalDataBufferDriver::SaveNow();
}

void DayWindow::OnOpen() {
  ShowPerson();
}

void DayWindow::InitMsg() {
  subscriptions.Add(SendType::AdReadyChange, BroadcastCallBack::Of<&DayWindow::OnAdReadyChange>(this));
}

void DayWindow::ClearMsg() {
  subscriptions.Clear();
}

void DayWindow::OnAdReadyChange(const Payload& objs) {
  // A message without the flag counts as not ready.
  RefreshAdSprite(PayloadAt<bool>(objs, 0, false));
}

// Changes the picture alone. The button still takes presses, which is why OnBtnCollect asks about
// readiness again.
void DayWindow::RefreshAdSprite(bool ready) {
  if (!imgAd) return;
  imgAd->sprite = ObjectPool::GetSprite("Common", ready ? "btn_02" : "btn_02_grey");
}

void DayWindow::ShowPerson() {
  if (!info) return;
  PersonData* person = PersonMgr::Instance().GetPersonData(info->PersonId());
  if (!person) {
    engine::Log::Error("DayWindow: no person " + std::to_string(info->PersonId()) + " to show");
    return;
  }
  // The earlier weight is the progress saved by the last closing steps, so it must be read before
  // this showing's own steps overwrite it.
  Util::SetText(txtPreWeight, WeightText(LastProgress()));
  Util::SetText(txtCurWeight, WeightText(person->GetPersonProgress()));

  // A figure still held from an earlier call is kept, so no second one is taken from the pool.
  if (!personEntity) personEntity = TakePerson();
  PersonEntity* entity = personEntity.Get();
  if (!entity) return;
  engine::Animator* anim = entity->Anim();
  if (!anim) return;
  // The blend is set back to zero before each showing, so the slimming starts from the heavy
  // shape.
  anim->SetFloat(PersonEntity::kBlend, 0.0f);
  anim->Play(kIdleState);

  // The previous blend is stopped first; otherwise two tweens would write the same parameter.
  t.Kill(false);
  // Progress 0.1 blends to 0.3 and 0.6 to 0.6. The floor touches the figure only; the weight
  // labels above use the real progress.
  const float target = std::clamp(person->GetPersonProgress(), kMinBlend, 1.0f);
  // The tween may outlive the figure, so it holds a Ref: once the animator is gone, reads give 0
  // and writes do nothing.
  const engine::Ref<engine::Animator> animRef(anim);
  t = engine::Tweens::To(
          [animRef] {
            engine::Animator* a = animRef.Get();
            return a ? a->GetFloat(PersonEntity::kBlend) : 0.0f;
          },
          [animRef](float value) {
            if (engine::Animator* a = animRef.Get()) a->SetFloat(PersonEntity::kBlend, value);
          },
          target, AnimTime)
          .SetTarget(anim);
}

// Borrows the person's figure from the pool and dresses it for the window. It returns null if
// there is no person, root or figure; the caller keeps the result so that ReturnPerson can undo
// these changes.
PersonEntity* DayWindow::TakePerson() {
  PersonData* person = info ? PersonMgr::Instance().GetPersonData(info->PersonId()) : nullptr;
  if (!person || !root) return nullptr;
  engine::GameObject* figure = ObjectPool::Instance().Get(kPeopleFolder, person->Data().PrefabName, root);
  if (!figure) {
    engine::Log::Error("DayWindow: person " + std::to_string(person->Id()) + " has no figure \"" +
                       person->Data().PrefabName + "\"");
    return nullptr;
  }
  figure->transform()->SetParent(root);
  PersonEntity* entity = Util::AddMissingComponent<PersonEntity>(figure);
  Util::Reset(figure->transform());
  // Scaled after the reset, so the preview scale is the one that remains.
  Util::SetScale(figure->transform(), kPreviewScale);
  entity->Init(person);
  SetLayerRecursively(figure, kUiLayer);
  return entity;
}

// ---- buttons ------------------------------------------------------------------------------------

void DayWindow::OnBtnClose() {
  Collect(1);
}

void DayWindow::OnBtnCollect() {
  AdMediator& ads = AdMediator::Instance();
  if (!ads.IsReadyReward()) return;
  // The video ends later, when the window may be gone, so the callback goes through a Ref. Nothing
  // is paid until that callback runs.
  const engine::Ref<DayWindow> self(this);
  ads.ShowReward(ADType::DayUp,
                 [self] {
                   if (DayWindow* window = self.Get()) window->SuccessAd();
                 },
                 {});
}

void DayWindow::SuccessAd() {
  Collect(AdTimes);
}

// The two conditions limit payment to once per showing and to an open window; a further call just
// closes. For day 3 the plain way adds 55 seconds of income and the video 3 × 55 = 165.
void DayWindow::Collect(int times) {
  if (!collected && hasOpen) {
    collected = true;
    // Marked paid before the gold moves and saved after, so no save ever holds the gold with the
    // day still unpaid.
    if (info) SetPendingDay(*info, -info->CurrentDay());
    if (RewardData* energy = RewardMgr::Instance().GetRewardData(RewardType::AddEnergy)) {
      if (time > 0) energy->AddReward(times * time);
    }
    LocalDataBufferDriver::SaveNow();
  }
  // Names the base class on purpose: this class's CloseWindow calls Collect, so an unqualified
  // call would recurse without end.
  BaseWindow::CloseWindow();
}

void DayWindow::CloseWindow() {
  Collect(1);
}

// ---- closing ------------------------------------------------------------------------------------

void DayWindow::OnClose() {
  BaseWindow::OnClose();
  // The empty card has no day to finish, so it skips the closing steps.
  if (!info) {
    ReturnPerson();
    return;
  }
  ReturnPerson();
  // A window closed without its reward (never through Collect) stays pending, so it comes back.
  if (collected) RunClosingSteps(*info);
  // The day is celebrated and paid: opening the window again without a new day must not pay it twice.
  info = nullptr;
}

// Works on the day it is given, which may differ from the one on show: ShowUnclaimed calls it
// without opening the window. The current info is therefore swapped out for SetLastProgress and
// put back at the end.
void DayWindow::RunClosingSteps(DayInfo& dayInfo) {
  DayInfo* const shown = info;
  info = &dayInfo;
  if (MainWindow* main = MainWindow::Instance()) main->ShowBtnGuide(dayInfo);
  if (RateMgr* rate = RateMgr::Instance()) rate->OnDayWindowClosed(dayInfo.PersonId(), dayInfo.CurrentDay());
  if (PersonData* person = PersonMgr::Instance().GetPersonData(dayInfo.PersonId())) {
    SetLastProgress(person->GetPersonProgress());
  }
  // Cleared after the other steps, so a run that stops halfway still finds the negative day and
  // repeats them. The save below stores this together with the new weight.
  SetPendingDay(dayInfo, 0);
  LocalDataBufferDriver::SaveNow();
  info = shown;
}

void DayWindow::ShowUnclaimed() {
  bool reopened = false;
  for (const std::unique_ptr<PersonData>& person : PersonMgr::Instance().PersonDataList()) {
    DayInfo& dayInfo = person->CurrentDayInfo();
    const int pending = LocalDataBuffer::GetInt(PendingDayKeyOf(dayInfo.PersonId()), 0);
    if (pending == 0) continue;
    // Wider than int: a damaged save may hold the most negative one.
    const long long day = std::llabs(static_cast<long long>(pending));
    DayWindow* window = Instance();
    // A pending day that is no longer the person's current one cannot be shown properly, since
    // Open takes title and reward from the current day.
    if (!window || day != dayInfo.CurrentDay()) {
      engine::Log::Error("DayWindow: person " + std::to_string(dayInfo.PersonId()) + " has day " +
                         std::to_string(day) + " pending but is on day " +
                         std::to_string(dayInfo.CurrentDay()) + "; it is dropped");
      SetPendingDay(dayInfo, 0);
      continue;
    }
    // Paid days are finished for each person found, even after another person's window has been
    // reopened.
    if (pending < 0) {
      engine::Log::Info("DayWindow: day " + std::to_string(day) + " of person " +
                        std::to_string(dayInfo.PersonId()) + " was paid; finishing its closing steps");
      window->RunClosingSteps(dayInfo);
    } else if (!reopened) {
      // One window at a time; another person's day waits for the next start.
      engine::Log::Info("DayWindow: day " + std::to_string(day) + " of person " +
                        std::to_string(dayInfo.PersonId()) + " was left unpaid; showing it again");
      window->Open(dayInfo);
      reopened = true;
    }
  }
}

void DayWindow::ReturnPerson() {
  // The blend stops before the figure leaves, so it cannot go on shaping a figure that is back in
  // the pool.
  t.Kill(false);
  PersonEntity* entity = personEntity.Get();
  if (!entity) return;
  engine::GameObject* figure = entity->gameObject();
  // Takes back the preview scale and the interface layer, so the next user of the pooled figure
  // does not inherit them.
  Util::Reset(figure->transform());
  SetLayerRecursively(figure, kDefaultLayer);
  ObjectPool::Instance().Recycle(figure, true);
  // Forgotten after recycling, so the next showing takes a figure afresh.
  personEntity.Reset();
}

void DayWindow::ServePersonMgr() {
  // The hook captures nothing and looks the window up on each call, so it holds no pointer that
  // could go stale.
  PersonMgr::Instance().seams.openDayWindow = [](DayInfo& dayInfo) {
    if (DayWindow* window = DayWindow::Instance()) window->Open(dayInfo);
  };
}
