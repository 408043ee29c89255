#pragma once
// Implemented by whoever wants to hear of library changes. Called on a
// background thread; an observer must hop to its own thread before touching
// views, and must not block waiting for the main thread inside the call.

namespace photos {

class PhotoChange;

class PhotoLibraryChangeObserver {
public:
    virtual ~PhotoLibraryChangeObserver() = default;
    virtual void photoLibraryDidChange(const PhotoChange& change) = 0;
};

}  // namespace photos
