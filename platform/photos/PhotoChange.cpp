#include "platform/photos/PhotoChange.h"

namespace photos {

PhotoChange::PhotoChange(Refetch refetch, bool incremental)
    : m_refetch(std::move(refetch))
    , m_incremental(incremental)
{
}

std::optional<PhotoChangeDetails> PhotoChange::changeDetailsForFetchResult(const PhotoFetchResult& result) const
{
    if (!m_refetch)
        return std::nullopt;
    PhotoChangeDetails details = PhotoChangeDetails::compute(result, m_refetch(result), m_incremental);
    // A non-incremental change (new access decision, new root) always concerns
    // every result, even when the assets happen to be the same.
    if (m_incremental && details.isEmpty())
        return std::nullopt;
    return details;
}

}  // namespace photos
