#pragma once
// One participant of an online match: the local player's, the rival's (a copy
// made by the room service) or the bot, made here when no rival came. It
// carries what the other side needs: name, outfit, trophy, song count, live
// score, readiness, the end of the level with its final score, and the
// difficulty of a created room. Every message from a peer is taken only from
// the participant's owner and only within its bounds; anything else is refused
// with a developer log line and the match goes on.
#include <optional>
#include <string>
#include <vector>

#include "core/content/OnlineSongList.h"
#include "online/BotData.h"
#include "platform/anim/AnimationCurve.h"
#include "platform/engine/GameObject.h"
#include "platform/hosted/RoomService.h"

namespace game {

class NetworkingPlayer : public platform::Component {
public:
    static constexpr int kBotViewId = 333;
    // The participant template, the same name on every client.
    static inline const std::string kTemplate = "NetworkingInstance/PlayerNet";
    // Bounds of what a peer may send.
    static constexpr size_t kSkinIds = 5;
    static constexpr size_t kMaxSkinIdBytes = 64;
    static constexpr int kMaxLevelsAmount = 999;
    // Song seconds a rival's running score may be ahead of this game's song:
    // its start a message earlier, the network's delay and an early hit.
    static constexpr double kMargenSegundos = 2.0;

    NetworkingPlayer() { wantsLateUpdate_ = false; wantsUpdate_ = false; }

    // Fields.
    int _view = 0;
    int ownerActor = 0;  // the actor that made this participant; 0 for the bot
    std::string _playerName;
    bool _isReady = false;
    bool _trophy = false;
    int _levelsAmount = 0;
    bool isBot = false;
    BotData _botData;
    float _botScorePercentage = 0;
    float _score = 0;
    std::vector<std::string> _mySkin;
    platform::AnimationCurve _currentCurve;
    bool levelEnded = false;
    // The owner's final score, sent with the end of its level.
    std::optional<float> finalScore;
    OnlineDifficulty difficulty = OnlineDifficulty::Easy;

    const std::string& PlayerName() const { return _playerName; }
    void PlayerName(const std::string& name) { _playerName = name; }
    const std::vector<std::string>& MySkin() const { return _mySkin; }
    const platform::AnimationCurve& CurrentCurve() const { return _currentCurve; }
    float Score() const { return _score; }
    bool IsReady() const { return _isReady; }
    bool IsBot() const { return isBot; }
    bool Trophy() const { return _trophy; }
    int LevelAmount() const { return _levelsAmount; }

    // Made by the room service's template: takes the view and the owner.
    void Conectar(const platform::RoomObject& object);
    // The local copy of the lobby's bot.
    void SetAsBot();
    void SubmitLocalSkin();
    void SubmitLocalScore(float score);
    // The level start forgets the rival's last score here only; its owner
    // resets its own.
    void ResetScoreLocal() { _score = 0; }
    void SetLocalReady();
    void SetLocalLevelComplete(float puntajeFinal);
    void SubmitLocalDifficulty(OnlineDifficulty d);
    void SubmitLocalLevelAmount();
    float GenerateBotScore(float maxScore, float timeElapsed);
    void SetBotCurve(const platform::AnimationCurve& curve) { _currentCurve = curve; }
    bool IsMine() const;
    void DestroyMe();
    // The readiness and end of a level, cleared by the results for the next one.
    void LimpiarNivel() { levelEnded = false; _isReady = false; finalScore.reset(); }

    // A message on this participant's view.
    void Recibir(const platform::RoomCall& call);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    bool DelDueno(const platform::RoomCall& call) const;
    // The highest score the running level allows: its maximum for a final
    // score, and for a running one no more than a perfect play could have
    // scored by now.
    static std::optional<float> MaximoDelNivel(bool enCurso);
    bool PuntajeValido(float score, const char* mensaje, bool enCurso) const;
    bool registrado_ = false;
};

}  // namespace game
