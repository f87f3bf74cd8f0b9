#pragma once
// Something a timeline drives by time, such as the note highway.
namespace platform {

class ITimeControl {
public:
    virtual ~ITimeControl() = default;
    // The timeline's time entered this target's clip.
    virtual void OnControlTimeStart() = 0;
    // The time left the clip, or the timeline stopped.
    virtual void OnControlTimeStop() = 0;
    // Seconds since the start of the clip, pushed on every evaluation inside it.
    virtual void SetTime(double time) = 0;
};

}  // namespace platform
