// Named messages and delayed calls.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "support/probe.h"
#include "support/world_fixture.h"

using engine::Object;
using testing_support::Echo;
using testing_support::Probe;

namespace {

// Checks messages sent by method name to an object's components, and calls put off by a delay,
// through the lines that Probe and Echo write to one shared event list. The list is static, so
// SetUp empties it for each test, and tests empty it again once their probes are made, to leave
// out what setting up wrote. Delayed calls show up in the list only when Frames runs the world
// past their due time. What goes wrong is read from the log through a LogCapture made before the
// call.
class MessagesTest : public testing_support::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Probe::Events().clear();
  }
  Probe* MakeProbe(const std::string& name) {
    Object* o = world().CreateObject(name);
    auto* p = o->AddComponent<Probe>();
    p->label = name;
    return p;
  }
  static std::vector<std::string>& events() { return Probe::Events(); }
};

TEST_F(MessagesTest, MessageReachesEveryComponentWithTheMethodInOrder) {
  Probe* p = MakeProbe("o");
  p->object().AddComponent<Echo>();
  p->SetEnabled(false);  // disabled components receive messages too
  events().clear();
  EXPECT_EQ(p->object().SendMessage("Ping"), 2);
  EXPECT_EQ(events(), (std::vector<std::string>{"o:Ping", "echo:Ping"}));
}

TEST_F(MessagesTest, ArgumentsPickTheFittingOverload) {
  Probe* p = MakeProbe("o");
  events().clear();
  struct Case {
    engine::MessageArg arg;
    const char* name;
    const char* expect;
  };
  const Case cases[] = {
      {engine::Vec3{1, 2, 3}, "Vector", "o:Vec3(1,2)"},
      {engine::Vec2{4, 5}, "Vector", "o:Vec3(4,5)"},        // a 2D position reaches a 3D handler
      {7.0f, "Number", "o:Number(7)"},
      {&p->object(), "Ping", "o:Ping"},                     // a handler without argument ignores it
      {engine::MessageArg{}, "Ping", "o:Ping"},
  };
  for (const auto& c : cases) {
    events().clear();
    // The object carries a single Probe, so one receiver and one line are expected whichever
    // overload is picked; a count of 2 or a second line would mean that two overloads ran for one
    // message.
    EXPECT_EQ(p->object().SendMessage(c.name, c.arg), 1) << c.name;
    ASSERT_EQ(events().size(), 1u) << c.name;
    EXPECT_EQ(events()[0], c.expect);
  }
  events().clear();
  EXPECT_EQ(p->object().SendMessage("Vector"), 0) << "a handler that needs an argument is skipped without one";
}

TEST_F(MessagesTest, RequiredMessageWithoutReceiverIsLoggedAndPlayGoesOn) {
  Probe* p = MakeProbe("o");
  engine::LogCapture log;
  // The last argument says whether a receiver is required: with true, a message nobody takes is
  // one error in the log, with false it is none, and both return 0. The count adds up over the
  // calls, so still reading 1 after the second shows that it was silent.
  EXPECT_EQ(p->object().SendMessage("OnStartStackable", {}, true), 0);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
  EXPECT_TRUE(log.Contains("OnStartStackable"));
  EXPECT_EQ(p->object().SendMessage("Nobody", {}, false), 0);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1) << "an optional message without receiver is silent";
  p->object().SetActive(false);
  EXPECT_EQ(p->object().SendMessage("Ping"), 0) << "inactive objects get no messages";
}

TEST_F(MessagesTest, DelayedCallsRunByDueTimeThenByScheduleOrder) {
  Probe* a = MakeProbe("a");
  Probe* b = MakeProbe("b");
  Frames(1);
  events().clear();
  // The calls are scheduled out of due order, so the running order has to come from the due times.
  // Only the two 0.05 s calls tie, and b's was scheduled first: if ties went by the objects'
  // creation, a:Pong would come before b:Ping.
  b->Invoke("Ping", 0.05f);
  a->Invoke("Pong", 0.05f);
  a->Invoke("Ping", 0.0f);
  a->Invoke("Ping", 0.0f);  // scheduled twice: runs twice
  b->Invoke("Pong", 0.01f);
  EXPECT_TRUE(a->IsInvoking("Pong"));
  Frames(1);  // zero delays run in the next frame
  EXPECT_EQ(events(), (std::vector<std::string>{"a:Ping", "a:Ping"}));
  Frames(1);  // 0.01 s is past after one more frame
  EXPECT_EQ(events(), (std::vector<std::string>{"a:Ping", "a:Ping", "b:Pong"}));
  events().clear();
  Frames(2);  // 0.05 s: the two calls due together run in the order they were scheduled
  EXPECT_EQ(events(), (std::vector<std::string>{"b:Ping", "a:Pong"}));
  EXPECT_FALSE(a->IsInvoking("Pong"));
}

TEST_F(MessagesTest, ZeroDelayNeverRunsInTheFrameThatScheduledIt) {
  Probe* p = MakeProbe("p");
  Frames(1);
  events().clear();
  p->Invoke("Chain", 0);  // Chain schedules Ping with no delay from inside the timer pass
  Frames(1);
  // A timer pass that went on as long as something was due would also run the Ping that Chain has
  // just added, and a method that schedules itself without delay would then never let the frame
  // end.
  EXPECT_EQ(events(), (std::vector<std::string>{"p:Chain"}));
  Frames(1);
  EXPECT_EQ(events(), (std::vector<std::string>{"p:Chain", "p:Ping"}));
}

TEST_F(MessagesTest, DestroyedOrCancelledCallsNeverRun) {
  Probe* a = MakeProbe("a");
  Probe* b = MakeProbe("b");
  Frames(1);
  events().clear();
  a->Invoke("Ping", 0.1f);
  b->Invoke("Ping", 0.1f);
  b->Invoke("Pong", 0.1f);
  b->CancelInvoke("Ping");
  world().Destroy(&a->object());
  Frames(10);
  EXPECT_EQ(events(), (std::vector<std::string>{"a:OnDisable", "a:OnDestroy", "b:Pong"}));
}

TEST_F(MessagesTest, InvokeOfAnUnknownMethodWarnsAndSchedulesNothing) {
  Probe* a = MakeProbe("a");
  engine::LogCapture log;
  // The name is looked up when the call is scheduled, not when it falls due: the warning is
  // counted with no frame run in between, and no timer is left pending.
  a->Invoke("NoSuchMethod", 0.1f);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
  EXPECT_EQ(world().pendingTimerCount(), 0u);
}

}  // namespace
