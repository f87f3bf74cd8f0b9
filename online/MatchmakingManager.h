#pragma once
// The lobby of online matches, in the menu scene: the difficulty, the entry
// fee of a random match (charged when the match starts, so a failed or
// cancelled search costs nothing), the search, the bot when nobody comes, the
// match-found animation, both avatars, the song vote with its countdown, the
// pick between the two votes with a roulette, and the start: the rank-point
// stake, the save, the weekly board's entry, the bot's score curve and the
// song's scene. A rematch comes back here for a new vote.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/content/CurrencyType.h"
#include "core/content/OnlineSongList.h"
#include "platform/anim/AnimationCurve.h"
#include "platform/anim/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/hosted/RoomService.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace game {

class NetworkingPlayer;

// One song button of the vote.
class SongVotingTemplate : public platform::Component {
public:
    SongVotingTemplate() { wantsUpdate_ = wantsLateUpdate_ = false; }

    platform::Ref<platform::Image> _songThumb;
    platform::Ref<platform::Text> _songTitle;
    platform::Ref<platform::Image> _voteButtonImage;
    const OnlineSongData* _mySong = nullptr;
    platform::Ref<platform::Button> _voteButton;

    void SetVotingTemplate(const OnlineSongData* song);
    void VoteSong();
    void FadeButton(bool on, platform::Color newImageColor);
    // The highlight is showing.
    bool Encendido() const;
};

class MatchmakingManager : public platform::Component {
public:
    static constexpr int kViewId = 1;
    static MatchmakingManager* Instance() { return instance_; }

    MatchmakingManager() { wantsLateUpdate_ = false; }

    int _view = kViewId;
    // Scene settings.
    platform::Ref<platform::Animator> _animator;
    platform::Ref<platform::GameObject> _back, _difficultiesContainer;
    platform::Ref<platform::Button> _easyButton, _mediumButton, _hardButton;
    platform::Ref<platform::Text> playerName, rivalName;
    platform::Ref<platform::GameObject> _matchFoundAnimation;
    // The match-found animation's length and the moment of its sound.
    float duracionAnimacionEncuentro = 1.6f;
    float momentoSonidoEncuentro = 0.3f;
    platform::Ref<platform::GameObject> _votingContainer;
    // Makes one song button under the grid.
    std::function<SongVotingTemplate*(platform::GameObject* grid)> _songPrefab;
    platform::Ref<platform::GameObject> _songsContainerGrid;
    float _timeToVote = 10;
    platform::Ref<platform::GameObject> _textChoosing;
    platform::Ref<platform::Text> _remainingTimeText;
    platform::Ref<platform::Animator> _titleAnimator;
    std::vector<platform::Ref<platform::GameObject>> _objectsToTurnOff;
    platform::Color _myColor{0.2f, 0.75f, 0.35f, 1};
    platform::Color _otherPlayerColor{0.85f, 0.3f, 0.3f, 1};
    // Where the rival's avatar stands for the vote.
    platform::Ref<platform::GameObject> rivalPlayerPosition;
    float _effectInitialDelay = 0.1f, _effectDuration = 5, _effectFinalDelay = 0.6f;
    std::vector<platform::AnimationCurve> botCurves;
    // Seconds a client waits for the master's pick, and for the rival's vote
    // past its own countdown, before the rival counts as gone.
    float tiempoMaximoEleccion = 15;

    // State.
    std::vector<int> _votes;
    bool customRoom = false;
    std::string customRoomName;
    float _remainingTimeToVote = 0;
    bool _voting = false;
    bool _voted = false;
    std::vector<platform::Ref<SongVotingTemplate>> _songVotingButtons;
    int _voteEffectIndex = 0;
    float _effectIncremental = 0;
    float _effectLerpPercentage = 0;
    int _localVoteIndex = -1;

    int LevelToLoad() const { return _levelToLoad; }
    void LevelToLoad(int index);

    void OpenDifficultyMenu(bool _customRoom, const std::string& _roomName);
    void SetOnlineDifficulty(OnlineDifficulty difficulty);
    void CloseMenus();
    void OnMatch();
    void InstantiateBot();
    void VoteAgain();
    void EmitLocalVote(int voteIndex, bool isLocalPlayer);
    void EmitLocalVote(SongVotingTemplate* vote);
    void EmitRandomLocalVote();
    // Messages on the lobby's view.
    void SubmitVote(int value, int senderActor, int round);
    void SubmitLevelToLoad(int value, int senderActor, int round);
    void Recibir(const platform::RoomCall& call);
    // The lobby's reset when the rival is gone: back to the menu.
    void OnDisconnect();
    void StartGame();
    // Both votes, in arrival order (one per player against a human).
    std::vector<int> Votos() const;
    // The entry fee owed for the match being searched; taken at its start.
    struct Cuota {
        CurrencyType moneda = CurrencyType::Oro;
        int precio = 0;
    };
    std::optional<Cuota> cuotaPendiente;
    bool Jugando() const { return juegoIniciado_; }
    bool EncuentroMostrandose() const;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void LoadLevels();
    void ShowBothPlayers();
    void VotingTurningOn();
    void StarVoteWithBot();
    void SetMatchAnimationOff();
    void SkeletonAnimationEvent(const std::string& name);
    void StartVotingEffect();
    void ToggleVoteButtons();
    void ColorearVotos();
    void CargarCurvas();
    bool ConRival() const;
    // The rival is gone: leave the room and go back to the menu.
    void DejarSala();
    bool ContraHumano() const;
    platform::Routine CheckVotes();
    platform::Routine GenerateBotRandomVote();

    int _levelToLoad = -1;
    bool juegoIniciado_ = false;
    bool registrado_ = false;
    std::map<int, int> votoPorActor_;
    // Votes of the round about to open (a rival whose lobby opened first), by actor.
    std::map<int, int> votosSiguienteRonda_;
    std::optional<int> eleccionRecibida_;
    bool eleccionHecha_ = false;
    static inline MatchmakingManager* instance_ = nullptr;
};

}  // namespace game
