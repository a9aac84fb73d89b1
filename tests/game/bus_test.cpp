#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/RunReset.h"
#include "game/frame/CallbackList.h"
#include "game/frame/MsgSubscription.h"
#include "game/frame/Send.h"

namespace {

struct Listener {
  std::vector<std::string>* calls = nullptr;
  std::string name;
  std::function<void()> during;

  void OnA(const Payload&) {
    calls->push_back(name + ".A");
    if (during) during();
  }
  void OnB(const Payload& objs) {
    calls->push_back(name + ".B" + std::to_string(PayloadAtOr<int>(objs, 0, -1)));
  }
};

class BusTest : public ::testing::Test {
 protected:
  void TearDown() override { engine::RunReset::ResetAll(); }
  std::vector<std::string> calls;
};

auto A(Listener& l) {
  return BroadcastCallBack::Of<&Listener::OnA>(&l);
}
auto B(Listener& l) {
  return BroadcastCallBack::Of<&Listener::OnB>(&l);
}

TEST_F(BusTest, EqualHandlersRegisterOnceAndUnregisterWithAFreshHandler) {
  Listener x{&calls, "x"};
  Listener y{&calls, "y"};
  Send::RegisterMsg(SendType::GoldChange, A(x));
  Send::RegisterMsg(SendType::GoldChange, A(x));  // same method, same owner
  Send::RegisterMsg(SendType::GoldChange, A(y));  // same method, other owner
  Send::RegisterMsg(SendType::GoldChange, B(x));  // other method, same owner
  Send::SendMsg(SendType::GoldChange, Payload{7});
  EXPECT_EQ(calls, (std::vector<std::string>{"x.A", "y.A", "x.B7"}));

  calls.clear();
  Send::UnregisterMsg(SendType::GoldChange, A(x));
  Send::UnregisterMsg(SendType::GoldChange, A(x));     // harmless twice
  Send::UnregisterMsg(SendType::DiamondChange, A(y));  // never registered there
  Send::SendMsg(SendType::GoldChange, EmptyPayload());
  EXPECT_EQ(calls, (std::vector<std::string>{"y.A", "x.B-1"}));
}

TEST_F(BusTest, ChangesDuringASendTakeEffectFromTheNextSend) {
  Listener first{&calls, "first"};
  Listener second{&calls, "second"};
  Listener late{&calls, "late"};
  first.during = [&] {
    Send::UnregisterMsg(SendType::OpenGame, A(first));
    Send::UnregisterMsg(SendType::OpenGame, A(second));
    Send::RegisterMsg(SendType::OpenGame, A(late));
  };
  Send::RegisterMsg(SendType::OpenGame, A(first));
  Send::RegisterMsg(SendType::OpenGame, A(second));

  Send::SendMsg(SendType::OpenGame);
  EXPECT_EQ(calls, (std::vector<std::string>{"first.A", "second.A"}));
  calls.clear();
  Send::SendMsg(SendType::OpenGame);
  EXPECT_EQ(calls, (std::vector<std::string>{"late.A"}));
}

TEST_F(BusTest, NestedSendsRunDepthFirst) {
  Listener outer{&calls, "outer"};
  Listener inner{&calls, "inner"};
  Listener after{&calls, "after"};
  outer.during = [&] { Send::SendMsg(SendType::ShutDown, Payload{1}); };
  Send::RegisterMsg(SendType::LeaveGame, A(outer));
  Send::RegisterMsg(SendType::LeaveGame, A(after));
  Send::RegisterMsg(SendType::ShutDown, B(inner));
  Send::SendMsg(SendType::LeaveGame);
  EXPECT_EQ(calls, (std::vector<std::string>{"outer.A", "inner.B1", "after.A"}));
}

TEST_F(BusTest, PayloadReadsFallBackOnMissingOrMistypedElements) {
  engine::LogCapture log;
  Payload p{2.5, std::string("tip")};
  EXPECT_EQ(PayloadAt<double>(p, 0), 2.5);
  EXPECT_EQ(PayloadAt<std::string>(p, 1), "tip");
  EXPECT_TRUE(log.Lines().empty()) << "a right read says nothing";

  EXPECT_EQ(PayloadAt<int>(p, 0, 9), 9);
  EXPECT_EQ(PayloadAt<double>(p, 5, -1.0), -1.0);
  ASSERT_EQ(log.Lines().size(), 2u);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 2u);
  EXPECT_EQ(log.Lines()[0].text,
            "message payload: element 0 holds type double, the handler reads type int; the handler's "
            "fallback is used");
  EXPECT_EQ(log.Lines()[1].text,
            "message payload: element 5 is missing (the payload has 2), the handler reads type double; the "
            "handler's fallback is used");
  Send::SendMsg(SendType::TimeUpdate);  // nobody registered: nothing happens
}

struct Probe {};

// PayloadAtOr is for elements a sender may leave out: only a wrong type is worth a line.
TEST(PayloadAtOr, FallsBackQuietlyOnAMissingElementButStillNamesAWrongType) {
  engine::LogCapture log;
  Probe probe;
  const Payload p{&probe};
  EXPECT_EQ(PayloadAtOr<int>(EmptyPayload(), 0, 7), 7);
  EXPECT_EQ(PayloadAtOr<Probe*>(p, 0, nullptr), &probe);
  EXPECT_TRUE(log.Lines().empty());

  EXPECT_EQ(PayloadAtOr<const Probe*>(p, 0, nullptr), nullptr) << "a const pointer is another type";
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].text,
            "message payload: element 0 holds type (anonymous namespace)::Probe*, the handler reads type "
            "(anonymous namespace)::Probe const*; the handler's fallback is used");
}

// ---- subscription handles ------------------------------------------------------------------------

// An owner that keeps its registrations in one list, as the game's classes do.
struct Subscriber {
  Subscriber(std::vector<std::string>* calls, std::string name) : listener{calls, std::move(name)} {}
  Listener listener;
  MsgSubscriptions subscriptions;
};

TEST_F(BusTest, AHandleEndsItsRegistrationWhenDestroyedAndMovesWithoutEndingIt) {
  Listener x{&calls, "x"};
  Listener y{&calls, "y"};
  MsgSubscription kept = Send::Subscribe(SendType::GoldChange, A(x));
  {
    MsgSubscription shortLived = Send::Subscribe(SendType::GoldChange, A(y));
    EXPECT_TRUE(shortLived.Active());
    Send::SendMsg(SendType::GoldChange);
  }
  Send::SendMsg(SendType::GoldChange);
  EXPECT_EQ(calls, (std::vector<std::string>{"x.A", "y.A", "x.A"}));
  EXPECT_EQ(Send::Instance().HandlerCount(SendType::GoldChange), 1u);

  MsgSubscription movedTo(std::move(kept));
  MsgSubscription assignedTo;
  assignedTo = std::move(movedTo);
  EXPECT_FALSE(kept.Active());
  EXPECT_FALSE(movedTo.Active());
  kept.Reset();  // a moved-from handle owns nothing: ending it ends nothing
  EXPECT_EQ(Send::Instance().HandlerCount(SendType::GoldChange), 1u);

  // Assigning over a live handle ends the registration it held.
  assignedTo = Send::Subscribe(SendType::GoldChange, B(y));
  calls.clear();
  Send::SendMsg(SendType::GoldChange, Payload{3});
  EXPECT_EQ(calls, (std::vector<std::string>{"y.B3"}));
  assignedTo.Reset();
  EXPECT_EQ(Send::Instance().HandlerCount(SendType::GoldChange), 0u);
}

TEST_F(BusTest, AListOfHandlesEndsThemAllOnClearAndWhenItGoes) {
  auto owner = std::make_unique<Subscriber>(&calls, "owner");
  owner->subscriptions.Add(SendType::OpenGame, A(owner->listener));
  owner->subscriptions.Add(SendType::LeaveGame, A(owner->listener));
  owner->subscriptions.Add(SendType::LeaveGame, B(owner->listener));
  owner->subscriptions.Add(SendType::LeaveGame, B(owner->listener));  // equal: ignored, as on the bus
  EXPECT_EQ(owner->subscriptions.Size(), 3u);
  Send::SendMsg(SendType::OpenGame);
  Send::SendMsg(SendType::LeaveGame);
  EXPECT_EQ(calls, (std::vector<std::string>{"owner.A", "owner.A", "owner.B-1"}));

  owner->subscriptions.Clear();
  EXPECT_TRUE(owner->subscriptions.Empty());
  calls.clear();
  Send::SendMsg(SendType::OpenGame);
  Send::SendMsg(SendType::LeaveGame);
  EXPECT_TRUE(calls.empty());

  // Registered again after a Clear, and ended by the owner's end alone.
  owner->subscriptions.Add(SendType::OpenGame, A(owner->listener));
  owner.reset();
  Send::SendMsg(SendType::OpenGame);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(Send::Instance().HandlerCount(SendType::OpenGame), 0u);
}

// A handler equal to one already registered is a no-op (the earlier registration keeps its place and
// its owner); a handle only ever removes the registration it made.
TEST_F(BusTest, AHandleNeverEndsARegistrationItDidNotMake) {
  Listener x{&calls, "x"};
  Listener y{&calls, "y"};
  // Registered plainly first: the handle comes back empty and its end leaves the registration.
  Send::RegisterMsg(SendType::DayUp, A(x));
  Send::RegisterMsg(SendType::DayUp, A(y));
  {
    MsgSubscription duplicate = Send::Subscribe(SendType::DayUp, A(x));
    EXPECT_FALSE(duplicate.Active());
  }
  Send::SendMsg(SendType::DayUp);
  EXPECT_EQ(calls, (std::vector<std::string>{"x.A", "y.A"})) << "still once, still first";
  Send::UnregisterMsg(SendType::DayUp, A(x));
  Send::UnregisterMsg(SendType::DayUp, A(y));

  // Subscribed first: a plain registration of an equal handler adds nothing, a second Subscribe
  // neither, and a plain UnregisterMsg still removes it.
  MsgSubscription first = Send::Subscribe(SendType::DayUp, A(x));
  Send::RegisterMsg(SendType::DayUp, A(x));
  MsgSubscription second = Send::Subscribe(SendType::DayUp, A(x));
  EXPECT_FALSE(second.Active());
  EXPECT_EQ(Send::Instance().HandlerCount(SendType::DayUp), 1u);
  Send::UnregisterMsg(SendType::DayUp, A(x));
  EXPECT_EQ(Send::Instance().HandlerCount(SendType::DayUp), 0u);

  // Registered anew by another path since: the first handle's end must leave that one alone.
  Send::RegisterMsg(SendType::DayUp, A(x));
  first.Reset();
  calls.clear();
  Send::SendMsg(SendType::DayUp);
  EXPECT_EQ(calls, (std::vector<std::string>{"x.A"}));
}

// Run this one under the asan preset too: the handle's bus is freed before the handle ends.
TEST_F(BusTest, AHandleOutlivingItsRunNeitherRevivesTheBusNorTouchesTheNextOne) {
  Listener x{&calls, "x"};
  MsgSubscription fromLastRun = Send::Subscribe(SendType::OpenGame, A(x));
  auto listFromLastRun = std::make_unique<MsgSubscriptions>();
  listFromLastRun->Add(SendType::LeaveGame, A(x));
  engine::RunReset::ResetAll();
  ASSERT_FALSE(Send::HasInstance());
  fromLastRun.Reset();
  listFromLastRun.reset();
  EXPECT_FALSE(Send::HasInstance()) << "ending a stale handle must not make a new bus";

  // With the next run's bus up, the stale handle reaches nothing there, not even an equal handler.
  MsgSubscription again = Send::Subscribe(SendType::OpenGame, A(x));
  engine::RunReset::ResetAll();
  Send::RegisterMsg(SendType::OpenGame, A(x));
  again.Reset();
  Send::SendMsg(SendType::OpenGame);
  EXPECT_EQ(calls, (std::vector<std::string>{"x.A"}));
}

// Unregistering during a send keeps the old rule (still called in this send); a handler whose handle
// is gone is skipped, since its owner usually went with it. Under the asan preset calling it would
// be a use after free.
TEST_F(BusTest, DuringASendADestroyedHandleIsSkippedAndAnUnregisteredOrClearedHandlerStillRuns) {
  Listener killer{&calls, "killer"};
  auto destroyed = std::make_unique<Subscriber>(&calls, "destroyed");
  auto unregistered = std::make_unique<Subscriber>(&calls, "unregistered");
  auto cleared = std::make_unique<Subscriber>(&calls, "cleared");
  Listener plain{&calls, "plain"};
  killer.during = [&] {
    destroyed.reset();
    Send::UnregisterMsg(SendType::GoldChange, A(unregistered->listener));
    cleared->subscriptions.Clear();
    Send::UnregisterMsg(SendType::GoldChange, A(plain));
  };
  MsgSubscription killerHandle = Send::Subscribe(SendType::GoldChange, A(killer));
  destroyed->subscriptions.Add(SendType::GoldChange, A(destroyed->listener));
  unregistered->subscriptions.Add(SendType::GoldChange, A(unregistered->listener));
  cleared->subscriptions.Add(SendType::GoldChange, A(cleared->listener));
  Send::RegisterMsg(SendType::GoldChange, A(plain));

  Send::SendMsg(SendType::GoldChange);
  EXPECT_EQ(calls, (std::vector<std::string>{"killer.A", "unregistered.A", "cleared.A", "plain.A"}));
  killer.during = nullptr;
  calls.clear();
  Send::SendMsg(SendType::GoldChange);
  EXPECT_EQ(calls, (std::vector<std::string>{"killer.A"}));
}

// The callback lists hand out the same handles, with the same rules.
struct Row {
  std::vector<std::string>* calls;
  std::string name;
  MsgSubscription subscription;
  void Watch(CallbackListOf<int>& list) {
    subscription = list.Subscribe([this](int value) { calls->push_back(name + std::to_string(value)); });
  }
};

TEST(CallbackListHandles, EndWithTheirOwnerSkipOwnersGoneDuringAnInvokeAndOutliveTheirList) {
  std::vector<std::string> calls;
  CallbackListOf<int> list;
  auto destroyed = std::make_unique<Row>(Row{&calls, "destroyed", {}});
  CallbackListOf<int>::Id removedId = 0;
  MsgSubscription killer = list.Subscribe([&](int value) {
    calls.push_back("killer" + std::to_string(value));
    destroyed.reset();
    list.Remove(removedId);
  });
  destroyed->Watch(list);
  removedId = list.Add([&](int value) { calls.push_back("removed" + std::to_string(value)); });
  Row kept{&calls, "kept", {}};
  kept.Watch(list);

  list.Invoke(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"killer1", "removed1", "kept1"}));
  calls.clear();
  killer.Reset();
  list.Invoke(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"kept2"}));

  // A handle whose list went first (its data object freed) ends without touching it.
  MsgSubscription outlived;
  {
    CallbackList shortLived;
    outlived = shortLived.Subscribe([] {});
  }
  outlived.Reset();
  EXPECT_FALSE(outlived.Active());
}

TEST(SendTypeIds, KeepTheirValues) {
  EXPECT_EQ(static_cast<int>(SendType::TimeUpdate), 1);
  EXPECT_EQ(static_cast<int>(SendType::ShutDown), 22);
  EXPECT_EQ(static_cast<int>(SendType::GoldChange), 24);
  EXPECT_EQ(static_cast<int>(SendType::GuideComplete), 27);
  EXPECT_EQ(static_cast<int>(SendType::ExerciseLevelChange), 37);
  EXPECT_EQ(static_cast<int>(SendType::GuideStateChange), 45);
}

}  // namespace
