#pragma once
// The note highway: rails, hit buttons (shifted and tilted while pressed), a
// zero-point marker per rail and every note inside the visible time window, all
// drawn as immediate mesh draws late in the frame. The song timeline pushes its
// time in (SetTime); the window of visible notes moves incrementally with it.
//
// Geometry lives in the local space of the controller's hit line: x across the
// rails, y up, z along the highway away from the player.
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/content/DefinicionDePuntajesCombosEtc.h"
#include "core/content/LevelData.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/timeline/ITimeControl.h"

namespace game {

class MngGameplay;
class MngVidaYPuntos;

// A flat image: its texture and the 2D outline it is cut into.
struct Sprite {
    std::string texture;
    std::vector<platform::Vector2> vertices;
    std::vector<platform::Vector2> uv;
    std::vector<int> triangles;
    // A unit square centred on the origin, facing -z (up once laid on the highway).
    static Sprite Quad(std::string texture);
};

class GameRielesRenderer : public platform::Component, public platform::ITimeControl {
public:
    using Nota = LevelData::Nota;

    // Scene values.
    platform::Ref<MngGameplay> gameplay;
    std::shared_ptr<const platform::Mesh> topeDeNota;    // unit cap, flat side on z = 0, round toward -z
    std::shared_ptr<const platform::Mesh> cuerpoDeNota;  // unit body, z from 0 to 1
    std::shared_ptr<const Sprite> spritePuntoCero;
    std::shared_ptr<const platform::Material> materialNota;
    std::shared_ptr<const platform::Material> materialPuntoCero;
    std::shared_ptr<const platform::Material> materialRiel;
    // The note materials the combo-bonus tiers name.
    std::vector<std::shared_ptr<const platform::Material>> materialesDeBonus;
    float escalaBotonCero = 1;
    float longitudTotal = 12;
    float offsetPuntoCero = 1;
    float espacioProporcionalEntreRieles = 0.05f;
    float factorAnchoNotas = 0.95f;
    float altoNotas = 0.1f;
    std::string parametroColorShader = platform::kBaseColor;
    platform::Color colorNotaBloqueada{0, 0, 0, 1};
    platform::Color colorModoBorrar{1, 0, 0, 1};
    float anguloBotonApretado = 5;
    platform::Vector3 offsetBotonApretado{0, -0.1f, 0};
    float largoBotones = 1;
    std::string parametroFadeShaderRieles = "_DepthFadeRieles";
    float factorComienzoTransparencia = 0.5f;
    bool invertirDebug = false;

    // Run-time state.
    double t = 0;
    platform::MaterialPropertyBlock materialPropertyBlockSinNada;
    platform::MaterialPropertyBlock mpbNotaPerdida;
    platform::MaterialPropertyBlock mpbModoBorrar;
    platform::MaterialPropertyBlock mpbSprite;
    int indiceMenorVisible = 0;
    int indiceMayorVisible = 0;
    const platform::Material* materialNotaActual = nullptr;
    platform::Mesh spritePuntoCeroMesh;
    platform::Matrix4x4 rotBotonApretado;
    platform::Matrix4x4 rotacion180grados;
    platform::Matrix4x4 rotacionBotonPuntoCero;
    std::vector<float> xPosSegunRiel = std::vector<float>(1, 0.0f);
    float anchoRieles = 1;
    float espacioEntreRieles = 0;
    float zDestinoNotas = 1;

    // Read-only properties.
    MngGameplay* Gameplay() const;
    platform::Transform* Destino() const;
    float AnchoTotal() const;
    bool Invertir() const;
    double TiempoFuturoMostrado() const;
    LevelData::ListaDeNotas* Notas() const;
    LevelData* GetLevelData() const;
    // From the controller's rails and width now, so it holds before the first draw.
    float AnchoRieles() const;
    float RadioNotas() const { return AnchoRieles() * factorAnchoNotas * 0.5f; }
    int CountVisibles() const { return indiceMayorVisible - indiceMenorVisible + 1; }
    const platform::Material* MaterialNotaActual() const;

    float ProgresoDeTiempo(double tiempoBuscado) const;
    // z of a progress: 1 on the hit line, 0 at the far end.
    float ZDeProgreso(float progreso) const;
    // z of the hit line: the play offset, or the editor's.
    float ZDestino() const;
    platform::Vector3 Pos3DEnDestinoSpace(float progresoNota, int riel) const;
    platform::Matrix4x4 Transform3DNota(float progresoNota, int riel) const;
    platform::Matrix4x4 Transform3DNota(const Nota& nota) const;

    // Rail layout of n rails over a width W: gap, rail width and rail centre.
    static float EspacioEntreRieles(float anchoTotal, float proporcion) { return anchoTotal * proporcion; }
    static float AnchoDeRiel(float anchoTotal, float proporcion, int n);
    static float XDeRiel(float anchoTotal, float proporcion, int n, int riel);

    void SetTime(double time) override;
    void OnControlTimeStart() override;
    void OnControlTimeStop() override {}

    void GenerarSpriteMesh();
    // The frame draw, also driven directly by the benchmark.
    void Dibujar();

protected:
    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void AlCambiarBonus(const DefinicionDePuntajesCombosEtc::ComboBonus* nuevo);
    void DibujarNota(Nota& nota, MngGameplay& g, const platform::Matrix4x4& L, double ahora);
    void ReportarRielInexistente(const Nota& nota);
    // The latest end among the notes up to each index.
    const std::vector<double>& FinesMaximos(const LevelData::ListaDeNotas& notas);

    platform::Ref<MngVidaYPuntos> bonusSource_;  // the score keeper subscribed to
    int bonusListener_ = 0;
    std::shared_ptr<const Sprite> spriteConstruido_;  // the sprite the marker mesh was built from
    std::unordered_set<const Nota*> notasSalteadas_;
    std::vector<double> finMaximo_;
    platform::Ref<platform::Camera> camaraPrincipal_;  // bad rails already reported
};

}  // namespace game
