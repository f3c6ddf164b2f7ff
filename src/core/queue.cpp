/*
 * Links elements in at the tail and out at the head, keeping head_ and tail_ both null or both
 * set.
 */
#include "core/queue.h"

TQueue::~TQueue() {
    while (!IsEmpty()) RemoveFirst();
}

void TQueue::Append(std::unique_ptr<TElement> element) {
    TElement* e = element.release();
    if (IsEmpty()) {
        tail_ = e;
        head_ = e;
    } else {
        tail_->next_ = e;
        tail_ = e;
    }
}

void TQueue::RemoveFirst() {
    if (IsEmpty()) return;
    if (head_ != tail_) {
        TElement* removed = head_;
        // Read next_ before the delete frees it.
        head_ = head_->next_;
        delete removed;
    } else {
        delete head_;
        head_ = nullptr;
        tail_ = nullptr;
    }
}
