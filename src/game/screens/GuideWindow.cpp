#include "game/screens/GuideWindow.h"

#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiRect.h"
#include "game/frame/Send.h"
#include "game/rewards/GuideData.h"
#include "game/rewards/GuideMgr.h"
#include "game/scene/FollowTarget.h"
#include "game/scene/KeyTapProxy.h"
#include "game/scene/Util.h"
#include "game/tables/RefGuide.h"
#include "game/windows/WindowMgr.h"

namespace {

// The step's text goes to the half of the screen the target is not in, so it never hides it.
constexpr float kContentYAboveCentre = 420.0f;
constexpr float kContentYBelowCentre = -420.0f;

// The hand reaches in from the lower right; for an unturned finger on a button by the right edge
// it is turned to reach in from the lower left instead, so it stays on the screen.
constexpr float kFingerFromLeftRotation = -60.0f;
bool FingerFromLeft(const engine::Transform& target, float fingerRotation) {
  const std::optional<engine::Vec2> pivot = engine::UiRect::WorldPivot(target);
  return fingerRotation == 0.0f && pivot && pivot->x > engine::Screen::width() * 2.0f / 3.0f;
}

void CopyRect(const engine::Transform& from, engine::Transform& to) {
  to.anchorMin = from.anchorMin;
  to.anchorMax = from.anchorMax;
  to.pivot = from.pivot;
  to.anchoredPosition = from.anchoredPosition;
  to.sizeDelta = from.sizeDelta;
  to.localPosition = from.localPosition;
  to.localRotation = from.localRotation;
  to.localScale = from.localScale;
}

void CopyGraphic(const engine::Graphic& from, engine::Graphic& to) {
  to.color = from.color;
  to.raycastTarget = from.raycastTarget;
  to.SetStateTint(from.StateTint());
}

// What the player sees of one node: its images, texts, outline and opacity. Behaviours (buttons,
// rows, animators) stay behind on the real button; the copy only has to look the same.
void CopyLook(const engine::GameObject& from, engine::GameObject& to) {
  if (const auto* image = from.GetComponent<engine::Image>()) {
    auto* copy = to.AddComponent<engine::Image>();
    CopyGraphic(*image, *copy);
    copy->sprite = image->sprite;
    copy->overrideSprite = image->overrideSprite;
    copy->type = image->type;
    copy->fillMethod = image->fillMethod;
    copy->fillOrigin = image->fillOrigin;
    copy->fillAmount = image->fillAmount;
    copy->fillClockwise = image->fillClockwise;
    copy->preserveAspect = image->preserveAspect;
  } else if (const auto* raw = from.GetComponent<engine::RawImage>()) {
    auto* copy = to.AddComponent<engine::RawImage>();
    CopyGraphic(*raw, *copy);
    copy->texture = raw->texture;
    copy->uvRect = raw->uvRect;
  }
  if (const auto* text = from.GetComponent<engine::Text>()) {
    auto* copy = to.AddComponent<engine::Text>();
    CopyGraphic(*text, *copy);
    copy->text = text->text;
    copy->font = text->font;
    copy->fontStyle = text->fontStyle;
    copy->fontSize = text->fontSize;
    copy->alignment = text->alignment;
    copy->wrap = text->wrap;
    copy->truncateVertical = text->truncateVertical;
    copy->lineSpacing = text->lineSpacing;
  }
  if (const auto* outline = from.GetComponent<engine::Outline>()) {
    auto* copy = to.AddComponent<engine::Outline>();
    copy->effectColor = outline->effectColor;
    copy->effectDistance = outline->effectDistance;
    copy->useGraphicAlpha = outline->useGraphicAlpha;
  }
  if (const auto* group = from.GetComponent<engine::CanvasGroup>()) {
    to.AddComponent<engine::CanvasGroup>()->alpha = group->alpha;
  }
}

void CopyChildren(const engine::GameObject& from, engine::GameObject& to) {
  const engine::Transform* source = from.transform();
  for (int i = 0; i < source->childCount(); ++i) {
    const engine::GameObject* child = source->GetChild(i)->gameObject();
    engine::GameObject* copy = engine::GameObject::Create(child->name(), to.transform());
    copy->layer = child->layer;
    CopyRect(*child->transform(), *copy->transform());
    CopyLook(*child, *copy);
    CopyChildren(*child, *copy);
    copy->SetActive(child->activeSelf());
  }
}

}  // namespace

void GuideWindow::InitCtrl() {
  rectMask = Util::GetChildControl<engine::GameObject>(this, "Mask");
  btnMask = Util::GetChildControl<engine::Button>(this, "Mask");
  txtContent = Util::GetChildControl<engine::Text>(this, "Mask/TxtContent");
  tranRoot = Util::GetChildControl<engine::Transform>(this, "BtnRoot");
  engine::GameObject* finger = Util::GetChildControl<engine::GameObject>(this, "Finger");
  if (!rectMask || !btnMask || !txtContent || !tranRoot || !finger) {
    engine::Log::Error(
        "GuideWindow: the template lacks Mask (with a button), Mask/TxtContent, BtnRoot or Finger");
  }
  if (finger) followTarget = Util::AddMissingComponent<FollowTarget>(finger);
  HideGuide();
  if (btnMask) {
    btnMask->onClick.AddListener([this] { OnBtnMask(); },
                                 engine::ListenerKey::Of<&GuideWindow::OnBtnMask>(this));
  }
}

engine::GameObject* GuideWindow::Finger() const {
  return followTarget ? followTarget->gameObject() : nullptr;
}

bool GuideWindow::ShowGuide(GuideId id, engine::Button* target) {
  return ShowGuide(id, target, engine::Vec3{});
}

bool GuideWindow::ShowGuide(GuideId id, engine::Button* target, engine::Vec3 localEulerAngles) {
  if (!target) {
    engine::Log::Error("GuideWindow: the step " + EnumName(id) + " has no button to point at");
    return false;
  }
  GuideData* step = GuideMgr::Instance().GetGuideInfo(id);
  if (!step) {
    engine::Log::Error("not exit the guide info id:" + EnumName(id));
    return false;
  }
  engine::Ref<engine::Button> targetRef = target;
  if (!step->TryStartGuide()) return false;
  // The replaced step's action may itself start a step; every one shown is completed before ours.
  while (isGuiding) OnBtnTarget();
  if (!targetRef) return false;
  ShowStep(id, target, localEulerAngles.z);
  if (step->Data().CloseOtherUi) WindowMgr::Instance().CloseGroupWindow(0);
  return true;
}

void GuideWindow::ShowStep(GuideId id, engine::Button* target, float fingerRotation) {
  currentGuideId = id;
  targetButton = target;
  isGuiding = true;
  clickCount = 0;
  if (const GuideData* step = GuideMgr::Instance().GetGuideInfo(id))
    Util::SetText(txtContent.Get(), step->Data().Content);
  if (engine::Scene* scene = gameObject()->scene()) engine::UiLayout::Rebuild(*scene);
  PlaceContent(*target->transform());
  if (engine::GameObject* finger = Finger()) {
    followTarget->SetTarget(target->transform());
    const bool fromLeft = FingerFromLeft(*target->transform(), fingerRotation);
    Util::SetRotZ(finger, fromLeft ? kFingerFromLeftRotation : fingerRotation);
    finger->SetActive(true);
    PointFingerAtCentre();
  }
  if (rectMask) rectMask->SetActive(true);
  CreateCopy(*target);
}

void GuideWindow::OnBtnTarget() {
  // The step stops counting as shown before anything else happens: the real button's action may
  // start the next step, which must neither complete this one a second time (running the action
  // twice) nor be cleared by what is left of this completion.
  if (!isGuiding) return;
  isGuiding = false;
  const GuideId id = currentGuideId;
  engine::Button* target = targetButton.Get();
  targetButton = nullptr;
  clickCount = 0;
  HideGuide();
  DestroyCopy();
  GuideMgr::Instance().TryCompleteGuide(id);
  if (target) target->onClick.Invoke();
  Send::SendMsg(SendType::GuideComplete, Payload{id});
}

void GuideWindow::OnBtnMask() {
  if (!isGuiding) return;
  ++clickCount;
  if (clickCount > kMaskTapsBeforeComplete) OnBtnTarget();
}

void GuideWindow::HideGuide() {
  if (rectMask) rectMask->SetActive(false);
  if (engine::GameObject* finger = Finger()) {
    followTarget->SetTarget(nullptr);
    finger->SetActive(false);
  }
}

void GuideWindow::CreateCopy(engine::Button& target) {
  DestroyCopy();
  if (!tranRoot) return;
  const engine::GameObject& source = *target.gameObject();
  engine::GameObject* copy = engine::GameObject::Create(source.name(), tranRoot.Get());
  copy->layer = source.layer;
  engine::Transform* rect = copy->transform();
  const engine::Transform& from = *source.transform();
  // Placed by size and pivot alone: the follower below puts its pivot on the real button's.
  rect->anchorMin = {0.5f, 0.5f};
  rect->anchorMax = {0.5f, 0.5f};
  rect->pivot = from.pivot;
  rect->sizeDelta = engine::UiRect::Size(from);
  rect->localRotation = from.rotation() - tranRoot->rotation();
  const engine::Vec3 scale = from.lossyScale();
  const engine::Vec3 rootScale = tranRoot->lossyScale();
  rect->localScale = {rootScale.x != 0 ? scale.x / rootScale.x : 1.0f,
                      rootScale.y != 0 ? scale.y / rootScale.y : 1.0f, 1.0f};
  CopyLook(source, *copy);
  CopyChildren(source, *copy);
  auto* button = copy->AddComponent<engine::Button>();
  button->clickSound = target.clickSound;
  button->onClick.RemoveAllListeners();
  button->onClick.AddListener([this] { OnBtnTarget(); },
                              engine::ListenerKey::Of<&GuideWindow::OnBtnTarget>(this));
  // A key that taps the real button taps its copy while the guide covers the real one.
  if (const auto* keys = source.GetComponent<KeyTapProxy>())
    copy->AddComponent<KeyTapProxy>()->keys = keys->keys;
  copy->AddComponent<FollowTarget>()->SetTarget(target.transform());
  cloneBtn = copy;
}

void GuideWindow::DestroyCopy() {
  engine::GameObject* copy = cloneBtn.Get();
  cloneBtn = nullptr;
  if (!copy) return;
  // Destruction waits for the end of the frame; hidden now, it takes no second tap meanwhile.
  copy->SetActive(false);
  engine::Destroy(copy);
}

void GuideWindow::PlaceContent(const engine::Transform& target) {
  if (!txtContent) return;
  const std::optional<engine::Vec2> pivot = engine::UiRect::WorldPivot(target);
  const bool targetLow = !pivot || pivot->y < engine::Screen::height() / 2.0f;
  const float y = targetLow ? kContentYAboveCentre : kContentYBelowCentre;
  txtContent->transform()->anchoredPosition.y = y;
  if (auto* panel = Util::GetChildControl<engine::Transform>(rectMask.Get(), "TxtBg"))
    panel->anchoredPosition.y = y;
}

void GuideWindow::LateUpdate() {
  if (isGuiding) PointFingerAtCentre();
}

void GuideWindow::PointFingerAtCentre() {
  engine::GameObject* finger = Finger();
  engine::Button* target = targetButton.Get();
  if (!finger || !target) return;
  engine::Transform& fingerTransform = *finger->transform();
  const engine::Transform& targetTransform = *target->transform();
  if (fingerSettled_.Matches(fingerTransform, targetTransform)) return;
  fingerSettled_.TakeChains(fingerTransform, targetTransform);
  PointNow(fingerTransform, targetTransform);
  if (!fingerSettled_.Matches(fingerTransform, targetTransform)) fingerSettled_.Clear();
}

void GuideWindow::PointNow(engine::Transform& finger, const engine::Transform& target) {
  // The follower keeps the finger on the target's pivot, which need not be its middle.
  const std::optional<engine::UiNodeRect> node = engine::UiRect::Compute(target);
  if (!node) return;
  const engine::Vec2 centre{node->rect.x + node->rect.width / 2.0f, node->rect.y + node->rect.height / 2.0f};
  engine::UiRect::SetWorldPivot(finger, node->world.Apply(centre));
}
