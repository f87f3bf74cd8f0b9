/*
 * Draws the highway each frame and keeps the range of note indices that the draw walks through.
 * SetTime and OnControlTimeStart store or read the song time in t and move that range; later in
 * the frame LateUpdate calls Dibujar, which lays out the rails and hands the notes of the range to
 * DibujarNota. A time is turned into a progress and the progress into a z, and the pose queries
 * share those two steps with the drawing. Notes, rails and width belong to the controller and are
 * read from it again on every draw.
 */
#include "gameplay/GameRielesRenderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/state/GlobalData.h"
#include "gameplay/MngGameplay.h"
#include "gameplay/MngVidaYPuntos.h"
#include "platform/engine/Log.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"

namespace game {

using platform::Matrix4x4;
using platform::Quaternion;
using platform::Vector3;

namespace {
Matrix4x4 Local(float x, float z, Vector3 scale) {
    return Matrix4x4::TRS({x, 0, z}, Quaternion::Identity(), scale);
}
}  // namespace

Sprite Sprite::Quad(std::string texture) {
    Sprite s;
    s.texture = std::move(texture);
    s.vertices = {{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}};
    s.uv = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    s.triangles = {0, 1, 2, 0, 2, 3};
    return s;
}

// ---- creation ----

void GameRielesRenderer::Awake() {
    wantsUpdate_ = false;
    rotacion180grados = Matrix4x4::TRS({}, Quaternion::Euler({0, 180, 0}), Vector3::One());
    // Bonus tiers change the note material; only a controller and score keeper
    // already present are heard.
    MngGameplay* g = Gameplay();
    MngVidaYPuntos* score = g ? g->GetMngVidaYPuntos() : nullptr;
    if (!score) return;
    bonusSource_ = score;
    bonusListener_ = score->AlVariarBonus.AddListener(
        [this](const DefinicionDePuntajesCombosEtc::ComboBonus*, const DefinicionDePuntajesCombosEtc::ComboBonus* nuevo) {
            AlCambiarBonus(nuevo);
        });
}

void GameRielesRenderer::OnDestroy() {
    // The listener id belongs to the keeper subscribed to in Awake, so that one is used instead of
    // asking the controller again.
    if (MngVidaYPuntos* score = bonusSource_.Get()) score->AlVariarBonus.RemoveListener(bonusListener_);
    bonusSource_.Reset();
}

void GameRielesRenderer::AlCambiarBonus(const DefinicionDePuntajesCombosEtc::ComboBonus* nuevo) {
    // No tier, or a tier naming no material we have, leaves the plain note material.
    materialNotaActual = nullptr;
    if (!nuevo || nuevo->materialDeNotas.empty()) return;
    for (const auto& m : materialesDeBonus)
        if (m && m->name == nuevo->materialDeNotas) {
            // A plain pointer to a material that materialesDeBonus owns, so the list must not drop
            // the entry while its tier is in use.
            materialNotaActual = m.get();
            return;
        }
}

// ---- properties ----

MngGameplay* GameRielesRenderer::Gameplay() const {
    if (MngGameplay* g = gameplay.Get()) return g;
    return MngGameplay::Singleton();
}

platform::Transform* GameRielesRenderer::Destino() const {
    MngGameplay* g = Gameplay();
    return g ? g->PosicionTiempoCero() : nullptr;
}

float GameRielesRenderer::AnchoTotal() const {
    MngGameplay* g = Gameplay();
    return g ? g->anchoTotal : 1.0f;
}

bool GameRielesRenderer::Invertir() const { return invertirDebug || MngGameplay::Editando(); }

double GameRielesRenderer::TiempoFuturoMostrado() const {
    MngGameplay* g = Gameplay();
    // The difficulty sets the window in play only; the editor, or a level without a difficulty,
    // uses the base window of the scoring rules.
    if (g && g->dificultad && !MngGameplay::Editando()) return g->dificultad->TiempoVistoFuturo();
    return GlobalData::PuntosCombosEtc()->tiempoFuturoMostradoBase;
}

LevelData::ListaDeNotas* GameRielesRenderer::Notas() const {
    MngGameplay* g = Gameplay();
    return g ? g->notas : nullptr;
}

LevelData* GameRielesRenderer::GetLevelData() const {
    MngGameplay* g = Gameplay();
    return g ? g->GetLevelData() : nullptr;
}

const platform::Material* GameRielesRenderer::MaterialNotaActual() const {
    return materialNotaActual ? materialNotaActual : materialNota.get();
}

// ---- poses ----

float GameRielesRenderer::ProgresoDeTiempo(double tiempoBuscado) const {
    // With t = 10 and a window of 2 seconds, a note at 11 has progress 0.5 in play and 1.5 when
    // inverted. Inverted notes therefore cross the hit line first and then travel to the far end,
    // where a note at 8 stands with progress 0.
    double s = Invertir() ? -1.0 : 1.0;
    double F = TiempoFuturoMostrado();
    return static_cast<float>(1.0 - s * (tiempoBuscado - t) / (F > 0 ? F : 1.0));
}

float GameRielesRenderer::ZDestino() const {
    MngGameplay* g = Gameplay();
    return g && MngGameplay::Editando() ? g->offsetCeroEditando.z : offsetPuntoCero;
}

float GameRielesRenderer::ZDeProgreso(float progreso) const {
    // Nothing is clamped: with a length of 12 and the hit line at 1, progress 0.5 gives 6.5 and
    // progress 1.1 gives -0.1, beyond the line on the player's side.
    return longitudTotal + progreso * (ZDestino() - longitudTotal);
}

float GameRielesRenderer::AnchoRieles() const {
    MngGameplay* g = Gameplay();
    int n = g ? g->CantidadSeccionesRiel() : -1;
    // Without a controller or rails, the width stored by the last draw is returned.
    return n > 0 ? AnchoDeRiel(g->anchoTotal, espacioProporcionalEntreRieles, n) : anchoRieles;
}

float GameRielesRenderer::AnchoDeRiel(float anchoTotal, float proporcion, int n) {
    // The n rails and their n - 1 gaps fill the width exactly. Four rails over 0.5 with a
    // proportion of 0.05 leave gaps of 0.025 and rails of 0.85 * 0.5 / 4 = 0.10625.
    return (1 - static_cast<float>(n - 1) * proporcion) * anchoTotal / static_cast<float>(n);
}

float GameRielesRenderer::XDeRiel(float anchoTotal, float proporcion, int n, int riel) {
    float w = AnchoDeRiel(anchoTotal, proporcion, n);
    // Rail 0 is centred half a rail in from the left edge and each next rail is one width and one
    // gap further. In the four-rail case above the centres are -0.196875, -0.065625, 0.065625 and
    // 0.196875.
    return w / 2 - anchoTotal / 2 + (w + EspacioEntreRieles(anchoTotal, proporcion)) * static_cast<float>(riel);
}

Vector3 GameRielesRenderer::Pos3DEnDestinoSpace(float progresoNota, int riel) const {
    // From the layout formula, so any rail index gives a point and none is indexed.
    float x = XDeRiel(AnchoTotal(), espacioProporcionalEntreRieles, std::max(Gameplay() ? Gameplay()->CantidadSeccionesRiel() : 1, 1), riel);
    return {x, 0, ZDeProgreso(progresoNota)};
}

Matrix4x4 GameRielesRenderer::Transform3DNota(float progresoNota, int riel) const {
    platform::Transform* destino = Destino();
    Matrix4x4 L = destino ? destino->LocalToWorldMatrix() : Matrix4x4::Identity();
    float w = AnchoRieles();
    return L * Matrix4x4::TRS(Pos3DEnDestinoSpace(progresoNota, riel), Quaternion::Identity(), {w, altoNotas, w});
}

Matrix4x4 GameRielesRenderer::Transform3DNota(const Nota& nota) const {
    // The part already held is added to the start, so the head of a held note stays near the hit
    // line while its tail approaches.
    return Transform3DNota(ProgresoDeTiempo(nota.segundo + nota.duracionTocado), nota.posicion);
}

// ---- time ----

void GameRielesRenderer::OnControlTimeStart() {
    MngGameplay* g = Gameplay();
    if (!g || !MaterialNotaActual()) return;
    materialPropertyBlockSinNada.Clear();
    mpbNotaPerdida.Clear();
    mpbNotaPerdida.SetColor(parametroColorShader, colorNotaBloqueada);
    mpbModoBorrar.Clear();
    mpbModoBorrar.SetColor(parametroColorShader, colorModoBorrar);

    LevelData::ListaDeNotas* notas = Notas();
    int count = notas ? static_cast<int>(notas->size()) : 0;
    double F = TiempoFuturoMostrado();
    int menor = -1, mayor = -1;
    // Finds the window from nothing, where SetTime only moves it from its last place. The lower
    // end is the first note that ends after t - F and the upper end the first that starts after t
    // + F.
    for (int i = 0; i < count && (menor < 0 || mayor < 0); ++i) {
        const Nota& n = *(*notas)[static_cast<size_t>(i)];
        if (menor < 0 && n.segundo + n.duracion > t - F) menor = i;
        if (mayor < 0 && n.segundo > t + F) mayor = i;
    }
    // If just one end was found, both take it; the next SetTime widens the range from there.
    if (menor < 0 && mayor < 0) menor = mayor = 0;
    else if (menor < 0) menor = mayor;
    else if (mayor < 0) mayor = menor;
    indiceMenorVisible = menor;
    indiceMayorVisible = mayor;
}

void GameRielesRenderer::SetTime(double time) {
    LevelData::ListaDeNotas* notas = Notas();
    if (!notas || notas->empty()) return;
    const int count = static_cast<int>(notas->size());
    auto nota = [&](int i) -> const Nota& { return *(*notas)[static_cast<size_t>(i)]; };

    // An index past the end means that the notes were edited, as InvalidarVentana arranges, or
    // that the list became shorter. Going back to time 0 and index 0 makes the forward branch
    // below search the whole list again.
    if (indiceMayorVisible >= count || (MngGameplay::Editando() && indiceMenorVisible >= count)) {
        t = 0;
        indiceMenorVisible = indiceMayorVisible = 0;
    }
    // Read after the reset above, so that a rescan compares with 0 and not with the time before
    // the edit.
    double previo = t;
    t = time;
    double F = TiempoFuturoMostrado();

    if (t >= previo) {
        int i = indiceMenorVisible - (platform::Input::GetKey(platform::KeyCode::Space) ? 1 : 0);
        if (i < 0) i = 0;
        int menor = count - 1;
        // A note that has ended stays ended while time goes forward, so nothing before the old
        // lower end needs another look.
        for (; i < count; ++i)
            if (nota(i).segundo + nota(i).duracion > t - F) {
                menor = i;
                break;
            }
        // If no later note starts beyond the window, the range reaches the last note. Starting
        // from the old upper end relies on the list being sorted by start time.
        int mayor = count - 1;
        for (int j = std::max(indiceMayorVisible, 0); j < count; ++j)
            if (nota(j).segundo > t + F) {
                mayor = j;
                break;
            }
        indiceMenorVisible = menor;
        indiceMayorVisible = mayor;
    } else {
        // Stops below every note still on screen, not at the first one that has
        // ended: a long note further back may still reach into the window.
        const std::vector<double>& fin = FinesMaximos(*notas);
        // The running maximum never falls as the index grows, so the first value at or below t - F
        // rules out all earlier notes too. With ends 2, 9 and 4 the maxima are 2, 9 and 9: for t -
        // F = 5 the walk stops at index 0, and the long note at index 1 stays in the range.
        int i = std::min(indiceMenorVisible, count) - 1;
        while (i >= 0 && fin[static_cast<size_t>(i)] > t - F) --i;
        indiceMenorVisible = i + 1;
        int j = std::min(indiceMayorVisible, count) - 1;
        while (j >= 0 && !(nota(j).segundo <= t + F)) --j;
        // One past the last note that starts inside the window, which matches the inclusive upper
        // index of the forward branch.
        indiceMayorVisible = j + 1;
    }
}

const std::vector<double>& GameRielesRenderer::FinesMaximos(const LevelData::ListaDeNotas& notas) {
    // Play never changes a note's span; the editor does, so there it is redone.
    if (finMaximo_.size() == notas.size() && !MngGameplay::Editando()) return finMaximo_;
    finMaximo_.resize(notas.size());
    double maximo = -std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < notas.size(); ++i) finMaximo_[i] = maximo = std::max(maximo, notas[i]->SegundoFinal());
    return finMaximo_;
}

// ---- drawing ----

void GameRielesRenderer::GenerarSpriteMesh() {
    const Sprite* sprite = spritePuntoCero.get();
    if (!sprite) return;
    // Set before the early return, so a changed escalaBotonCero shows without building the mesh
    // again. The quarter turn lays the upright sprite flat on the highway.
    rotacionBotonPuntoCero = Matrix4x4::TRS({}, Quaternion::Euler({90, 0, 0}), Vector3::One() * escalaBotonCero);
    // The marker depends on the sprite only: built again when the sprite changes.
    if (spriteConstruido_ == spritePuntoCero) return;
    // Holding the shared pointer also keeps this sprite alive, so a new sprite cannot get the same
    // address and pass for the one already built.
    spriteConstruido_ = spritePuntoCero;
    mpbSprite.Clear();
    mpbSprite.SetTexture(platform::kBaseMap, sprite->texture);
    std::vector<Vector3> vertices;
    vertices.reserve(sprite->vertices.size());
    for (platform::Vector2 v : sprite->vertices) vertices.push_back({v.x, v.y, 0});
    spritePuntoCeroMesh.Clear();
    spritePuntoCeroMesh.SetVertices(std::move(vertices));
    spritePuntoCeroMesh.SetUVs(sprite->uv);
    spritePuntoCeroMesh.SetTriangles(sprite->triangles);
    spritePuntoCeroMesh.RecalculateNormals();
    spritePuntoCeroMesh.RecalculateBounds();
}

void GameRielesRenderer::LateUpdate() { Dibujar(); }

void GameRielesRenderer::Dibujar() {
    MngGameplay* g = Gameplay();
    RailsController* rails = g ? g->GetRailsController() : nullptr;
    if (!rails || rails->Length() <= 0) return;
    const int n = rails->Length();
    platform::Transform* destino = Destino();
    const Matrix4x4 L = destino ? destino->LocalToWorldMatrix() : Matrix4x4::Identity();

    // The main camera is looked up again only when the one found is gone or
    // off: the scene search costs a list every call.
    platform::Camera* cam = camaraPrincipal_.Get();
    if (!cam || !cam->isActiveAndEnabled()) {
        cam = platform::Camera::main();
        camaraPrincipal_ = cam;
    }
    if (cam) {
        Vector3 P = destino ? destino->position() : Vector3::Zero();
        Vector3 f = destino ? destino->forward() : Vector3::Forward();
        Matrix4x4 view = cam->worldToCameraMatrix();
        // The shader receives view-space depths, not distances: with a length of 12 and a factor
        // of 0.5 they belong to the points 6 and 12 units along the hit line's forward axis.
        float a = view.MultiplyPoint3x4(P + f * (longitudTotal * factorComienzoTransparencia)).z;
        float b = view.MultiplyPoint3x4(P + f * longitudTotal).z;
        platform::Shader::SetGlobalVector(parametroFadeShaderRieles, {a, b, 0, 0});
    }

    const float W = g->anchoTotal;
    // These fields are the layout of the frame. DibujarNota reads the rail width and positions
    // from them, so they must be filled before any note is drawn.
    espacioEntreRieles = EspacioEntreRieles(W, espacioProporcionalEntreRieles);
    anchoRieles = AnchoDeRiel(W, espacioProporcionalEntreRieles, n);
    const float w = anchoRieles;
    rotBotonApretado = Matrix4x4::TRS(offsetBotonApretado, Quaternion::Euler({anguloBotonApretado, 0, 0}), Vector3::One());
    GenerarSpriteMesh();
    xPosSegunRiel.resize(static_cast<size_t>(n));  // kept while the rail count stays

    const platform::Material* nota = MaterialNotaActual();
    const platform::Material* riel = materialRiel.get();
    const int layer = 0;
    for (int i = 0; i < n; ++i) {
        float x = XDeRiel(W, espacioProporcionalEntreRieles, n, i);
        xPosSegunRiel[static_cast<size_t>(i)] = x;
        // The shift and tilt apply in the hit line's space, before L, and only to the button
        // meshes; the rail under a pressed button is drawn with L alone and stays still.
        const Matrix4x4 LB = rails->IsRailPressed(i) ? L * rotBotonApretado : L;
        if (topeDeNota) {
            Matrix4x4 cap = Local(x, 0, {w, altoNotas, w});
            platform::Graphics::DrawMesh(*topeDeNota, LB * cap, nota, nullptr, layer);
            platform::Graphics::DrawMesh(*topeDeNota, L * cap, riel, nullptr, layer);
        }
        if (cuerpoDeNota) {
            // The body mesh is one unit long, so its z scale is its length: largoBotones for the
            // button and longitudTotal for the rail.
            platform::Graphics::DrawMesh(*cuerpoDeNota, LB * Local(x, 0, {w, altoNotas, largoBotones}), nota, nullptr,
                                         layer);
            platform::Graphics::DrawMesh(*cuerpoDeNota, L * Local(x, 0, {w, altoNotas, longitudTotal}), riel, nullptr,
                                         layer);
        }
    }

    zDestinoNotas = ZDestino();
    const float wn = w * factorAnchoNotas;
    if (materialPuntoCero && spritePuntoCero && spritePuntoCeroMesh.vertexCount() > 0)
        for (int i = 0; i < n; ++i)
            platform::Graphics::DrawMesh(
                spritePuntoCeroMesh,
                L * Local(xPosSegunRiel[static_cast<size_t>(i)], zDestinoNotas, {wn, altoNotas, wn}) * rotacionBotonPuntoCero,
                materialPuntoCero.get(), &mpbSprite, layer);

    LevelData::ListaDeNotas* notas = g->notas;
    if (!notas || notas->empty()) return;
    const int count = static_cast<int>(notas->size());
    // This time decides which notes have expired, while their positions come from t, the last time
    // given to SetTime.
    const double ahora = g->Tiempo();
    // Both bounds are limited because the indices can stand past the end of the list after an
    // edit.
    for (int i = std::max(indiceMenorVisible, 0); i <= indiceMayorVisible && i < count; ++i)
        DibujarNota(*(*notas)[static_cast<size_t>(i)], *g, L, ahora);
}

void GameRielesRenderer::DibujarNota(Nota& nota, MngGameplay& g, const Matrix4x4& L, double ahora) {
    // Touched and held to the full length. A tap has no length to hold, so it disappears as soon
    // as it has a grade.
    if (nota.precisionToque >= 0 && nota.duracionTocado >= nota.duracion) return;
    const float D = ProgresoDeTiempo(nota.segundo + nota.duracionTocado);
    const float E = nota.duracion != 0 ? ProgresoDeTiempo(nota.segundo + nota.duracion) : D;
    // Equal ends mean that no length is left, which hides a missed tap as well. A long note let go
    // early still has a remainder and goes on in the blocked colour.
    if (E == D && (nota.precisionToque >= 0 || nota.bloqueada)) return;
    const bool invertir = Invertir();
    const double borde = ahora - g.retrasoPermitido;
    // The inverted view keeps notes whose time is over, since those are the ones on the way to the
    // far end.
    if (!invertir && nota.segundo + nota.duracion < borde) return;
    const platform::MaterialPropertyBlock* block =
        nota.bloqueada ? &mpbNotaPerdida
        : (MngGameplay::Editando() && g.borrandoNotas) ? &mpbModoBorrar
                                                       : &materialPropertyBlockSinNada;
    // A note on a rail this highway lacks is left out alone; the others still draw.
    if (nota.posicion < 0 || nota.posicion >= static_cast<int>(xPosSegunRiel.size())) {
        ReportarRielInexistente(nota);
        return;
    }
    const float x = xPosSegunRiel[static_cast<size_t>(nota.posicion)];
    // N is the end nearer the player and R the farther one. The body mesh grows from N toward
    // positive z, so the inverted view, where the end of the note leads, has to swap them.
    float N = invertir ? E : D;
    const float R = invertir ? D : E;
    // The near end of a dropped or missed long note is held at the late limit, so the note gets
    // shorter there instead of sliding on past the player.
    if (nota.duracion > 0 && nota.bloqueada && nota.segundo + nota.duracionTocado < borde) N = ProgresoDeTiempo(borde);

    const platform::Material* material = MaterialNotaActual();
    const float wn = anchoRieles * factorAnchoNotas;
    const float zN = ZDeProgreso(N);
    const float zR = ZDeProgreso(R);
    if (topeDeNota) platform::Graphics::DrawMesh(*topeDeNota, L * Local(x, zN, {wn, altoNotas, wn}), material, block);
    if (cuerpoDeNota)
        platform::Graphics::DrawMesh(*cuerpoDeNota, L * Local(x, zN, {wn, altoNotas, std::fabs(zR - zN)}), material,
                                     block);
    // The second cap is turned so that its round side faces away from the body. For a tap both
    // caps share one z and together form the whole note.
    if (topeDeNota)
        platform::Graphics::DrawMesh(*topeDeNota, L * Local(x, R != N ? zR : zN, {wn, altoNotas, wn}) * rotacion180grados,
                                     material, block);
}

void GameRielesRenderer::ReportarRielInexistente(const Nota& nota) {
    // Remembered by address, so a note on a missing rail is logged once and not on every frame.
    if (!notasSalteadas_.insert(&nota).second) return;
    platform::Log::Error("ERROR SALTEADO . xPosSegunRiel.Length {0} riel:{1}", xPosSegunRiel.size(), nota.posicion);
}

}  // namespace game
