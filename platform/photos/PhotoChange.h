#pragma once
// One change of the photo library, handed to change observers on a background
// thread. It can express itself against any earlier fetch result: the result
// is fetched again against the new state and compared. Fetch results the
// change does not touch get no details.

#include "platform/photos/PhotoChangeDetails.h"

#include <functional>
#include <optional>

namespace photos {

class PhotoChange {
public:
    using Refetch = std::function<PhotoFetchResult(const PhotoFetchResult&)>;

    // refetch answers "the same fetch, against the new state"; incremental is
    // false when the change cannot be expressed as inserts/removes/changes
    // (another root, another access decision).
    PhotoChange(Refetch refetch, bool incremental);

    std::optional<PhotoChangeDetails> changeDetailsForFetchResult(const PhotoFetchResult& result) const;
    bool isIncremental() const { return m_incremental; }

private:
    Refetch m_refetch;
    bool m_incremental;
};

}  // namespace photos
