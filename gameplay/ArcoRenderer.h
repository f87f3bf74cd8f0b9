#pragma once
// A solid ring sector (an arc of a flat ring with thickness) built as a mesh of
// its own and drawn every frame, so a stage can place arcs of any angle, radii
// and height without modelled meshes. Positions are rewritten every frame; the
// vertex and index layout only changes with the segment count.
#include <memory>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace game {

class ArcoRenderer : public platform::Component {
public:
    std::shared_ptr<const platform::Material> material;
    bool colorearVertices = false;
    platform::Color color{0, 0, 0, 0};
    int cantSegmentos = 24;
    float alto = 0.25f;
    float anguloInicial = 0;  // degrees, in the local x-y plane from +x toward +y
    float anguloFinal = 180;
    float radioMenor = 0.5f;
    float radioMayor = 1;
    float angIni = 0, angFin = 0;  // radians
    std::unique_ptr<platform::Mesh> malla;
    std::vector<platform::Vector3> vertices;

    int VerticesParaMalla() const { return 8 * cantSegmentos + 16; }
    int TriangulosParaMalla() const { return 24 * cantSegmentos + 12; }

    std::vector<platform::Vector3> GenerarVertices() const;
    void ActualizarVertices(std::vector<platform::Vector3>& array) const;
    std::unique_ptr<platform::Mesh> GenerarMalla();
    void ActualizarMalla(platform::Mesh& mesh);
    void ActualizarColores();
    std::vector<int> Triangulos() const;

    // After a change of the values (and before every frame's rebuild): a segment
    // count below 1 becomes 1, and arrays of the wrong size are dropped to be
    // built again.
    void Validar();
    // The frame's rebuild and draw.
    void Dibujar();

protected:
    void Awake() override { wantsUpdate_ = false; }
    void Start() override { Validar(); }
    void LateUpdate() override { Dibujar(); }

private:
    bool coloresPuestos_ = false;
    platform::Color colorPuesto_{};
};

}  // namespace game
