#pragma once

#include "db/dataset.h"

#include <functional>
#include <utility>

namespace molvik {

// Rows copied or imported in bulk are taken as they are: for the scope, no
// new-row defaults, before-post rules or triggers run on the dataset.
class HooksPaused {
public:
    explicit HooksPaused(ClientDataset& dataset)
        : dataset_(dataset),
          newRecord_(std::exchange(dataset.newRecord, nullptr)),
          beforePost_(std::exchange(dataset.beforePost, nullptr)),
          afterPost_(std::exchange(dataset.afterPost, nullptr)),
          fieldChanged_(std::exchange(dataset.fieldChanged, nullptr))
    {
    }
    ~HooksPaused()
    {
        dataset_.newRecord = std::move(newRecord_);
        dataset_.beforePost = std::move(beforePost_);
        dataset_.afterPost = std::move(afterPost_);
        dataset_.fieldChanged = std::move(fieldChanged_);
    }
    HooksPaused(const HooksPaused&) = delete;
    HooksPaused& operator=(const HooksPaused&) = delete;

private:
    ClientDataset& dataset_;
    std::function<void(ClientDataset&)> newRecord_;
    std::function<void(ClientDataset&)> beforePost_;
    std::function<void(ClientDataset&)> afterPost_;
    std::function<void(ClientDataset&, int)> fieldChanged_;
};

}  // namespace molvik
