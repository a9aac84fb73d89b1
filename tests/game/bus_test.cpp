#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/RunReset.h"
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
    calls->push_back(name + ".B" + std::to_string(PayloadAt<int>(objs, 0, -1)));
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
  Payload p{2.5, std::string("tip")};
  EXPECT_EQ(PayloadAt<double>(p, 0), 2.5);
  EXPECT_EQ(PayloadAt<std::string>(p, 1), "tip");
  EXPECT_EQ(PayloadAt<int>(p, 0, 9), 9);
  EXPECT_EQ(PayloadAt<double>(p, 5, -1.0), -1.0);
  Send::SendMsg(SendType::TimeUpdate);  // nobody registered: nothing happens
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
