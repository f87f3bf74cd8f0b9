#pragma once
// One participant of an online match. The online work fills in the messages;
// here only the state a level reads and writes.
#include "platform/engine/GameObject.h"

namespace game {

class NetworkingPlayer : public platform::Component {
public:
    bool IsBot() const { return isBot; }
    bool IsReady() const { return isReady; }
    void SetLocalReady() { isReady = true; }
    void SubmitLocalScore(float score) { this->score = score; }

    bool isBot = false;
    bool isReady = false;
    float score = 0;
};

}  // namespace game
