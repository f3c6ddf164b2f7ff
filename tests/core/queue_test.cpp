/*
 * Checks the order, the links and the ownership of TQueue with elements that write their label to
 * a log when they are destroyed. The log shows which elements the queue has released, when, and in
 * what order. A payload writes to the same log, so a release that reached past the element to what
 * it points at would show up as an extra entry.
 */
#include "core/queue.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// What an element carries without owning it, as a queue element of the window
// carries its worker; it records its destruction in a log.
class Payload {
  public:
    Payload(std::string label, std::vector<std::string>* log)
        : label_(std::move(label)), log_(log) {}
    ~Payload() { log_->push_back(label_); }

  private:
    std::string label_;
    std::vector<std::string>* log_;
};

// An element carrying a label and a payload; it records its destruction in a
// log.
class Labelled : public TElement {
  public:
    Labelled(std::string label, std::vector<std::string>* log, Payload* payload = nullptr)
        : label(std::move(label)), payload(payload), log_(log) {}
    ~Labelled() override { log_->push_back(label); }

    const std::string label;
    Payload* const payload;

  private:
    std::vector<std::string>* log_;
};

class QueueTest : public ::testing::Test {
  protected:
    void append(const std::string& label, Payload* payload = nullptr) {
        queue.Append(std::make_unique<Labelled>(label, &destroyed, payload));
    }
    // The cast holds because append puts nothing but Labelled elements into this queue.
    std::string first() const {
        return queue.IsEmpty() ? "<empty>" : static_cast<Labelled*>(queue.First())->label;
    }

    // Declared before the queue so that it is destroyed after it: elements still queued when a
    // test ends write their labels here.
    std::vector<std::string> destroyed;
    TQueue queue;
};

TEST_F(QueueTest, NewQueueIsEmpty) {
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_EQ(queue.First(), nullptr);
    EXPECT_EQ(queue.Head(), nullptr);
    EXPECT_EQ(queue.Tail(), nullptr);
}

TEST_F(QueueTest, FirstInFirstOut) {
    append("A");
    append("B");
    append("C");
    EXPECT_EQ(first(), "A");
    EXPECT_EQ(first(), "A") << "First leaves the element in the queue";
    // With A, B and C queued, two steps from the head must land on C, the tail.
    EXPECT_EQ(queue.Head()->Next()->Next(), queue.Tail());
    queue.RemoveFirst();
    EXPECT_EQ(first(), "B");
    EXPECT_EQ(destroyed, std::vector<std::string>{"A"});
    queue.RemoveFirst();
    EXPECT_EQ(queue.Head(), queue.Tail()) << "one element left";
    queue.RemoveFirst();
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_EQ(queue.Head(), nullptr);
    EXPECT_EQ(queue.Tail(), nullptr);
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(destroyed, (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(QueueTest, RemoveFirstOnEmptyQueueDoesNothing) {
    queue.RemoveFirst();
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_EQ(queue.Tail(), nullptr);
    EXPECT_TRUE(destroyed.empty());
}

TEST_F(QueueTest, AppendAfterEmptyingMakesHeadAndTail) {
    append("A");
    queue.RemoveFirst();
    append("B");
    // Removing the only element must clear the tail as well, or B would be linked behind a
    // destroyed A instead of becoming the head.
    EXPECT_EQ(queue.Head(), queue.Tail());
    EXPECT_EQ(first(), "B");
    EXPECT_EQ(queue.Head()->Next(), nullptr);
}

TEST_F(QueueTest, RemovingAnElementLeavesItsPayloadAlone) {
    auto worker = std::make_unique<Payload>("worker", &destroyed);
    append("A", worker.get());
    queue.RemoveFirst();
    ASSERT_EQ(destroyed, std::vector<std::string>{"A"}) << "the payload went with its element";
    worker.reset();  // its owner releases it, later
    EXPECT_EQ(destroyed, (std::vector<std::string>{"A", "worker"}));
}

TEST(Queue, DestructionReleasesWhatIsLeftInOrder) {
    std::vector<std::string> destroyed;
    {
        TQueue queue;
        for (const char* l : {"A", "B", "C"})
            queue.Append(std::make_unique<Labelled>(l, &destroyed));
        queue.RemoveFirst();
    }
    // A was logged by RemoveFirst, B and C by the queue's destructor at the end of the inner
    // scope, head first.
    EXPECT_EQ(destroyed, (std::vector<std::string>{"A", "B", "C"}));
}

TEST(Queue, MillionElementsWithoutDeepRecursion) {
    // Run under the asan preset too: no leak, no stack overflow.
    auto queue = std::make_unique<TQueue>();
    for (int i = 0; i < 1'000'000; ++i) queue->Append(std::make_unique<TElement>());
    for (int i = 0; i < 400'000; ++i) queue->RemoveFirst();
    EXPECT_FALSE(queue->IsEmpty());
    // 600,000 elements are still linked here; releasing each one from its predecessor's destructor
    // would nest that many calls.
    queue.reset();
}

}  // namespace
