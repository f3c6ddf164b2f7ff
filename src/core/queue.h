// A first-in-first-out queue of elements, built as a singly linked list.
//
// The queue owns the elements it holds: Append takes ownership, RemoveFirst
// destroys the head element (and only it: never what a derived element refers
// to), and the queue's destructor releases whatever is still in it, one
// element at a time, so that a long queue needs no deep recursion.
#pragma once

#include <memory>

class TQueue;

class TElement {
  public:
    TElement() = default;  // Next is nullptr
    virtual ~TElement() = default;
    TElement(const TElement&) = delete;
    TElement& operator=(const TElement&) = delete;

    TElement* Next() const { return next_; }

  private:
    friend class TQueue;
    TElement* next_ = nullptr;
};

class TQueue {
  public:
    TQueue() = default;  // empty: Head and Tail are nullptr
    ~TQueue();
    TQueue(const TQueue&) = delete;
    TQueue& operator=(const TQueue&) = delete;

    bool IsEmpty() const { return head_ == nullptr; }  // looks at Head only
    TElement* First() const { return head_; }          // stays in the queue
    TElement* Head() const { return head_; }
    TElement* Tail() const { return tail_; }

    // Adds the element at the tail. It must be fresh, with Next nullptr.
    void Append(std::unique_ptr<TElement> element);
    // Destroys the head element; does nothing on an empty queue.
    void RemoveFirst();

  private:
    TElement* head_ = nullptr;
    TElement* tail_ = nullptr;
};
