#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/render/SceneRaster.h"

using namespace platform;

namespace {

// A camera at the origin looking down +z with a 90 degree view over 200 x 200
// pixels; quads one unit wide, facing it.
class SceneRasterTest : public ::testing::Test {
protected:
    void SetUp() override {
        Screen::SetSize(200, 200);
        cam = GameObject::Create("Main Camera")->AddComponent<Camera>();
        cam->fieldOfView = 90;
    }
    void TearDown() override { Screen::SetSize(1280, 720); }

    std::shared_ptr<Material> Solid(const char* name, Color c, const char* shader = "") {
        auto m = std::make_shared<Material>(name, shader);
        m->SetColor(kBaseColor, c);
        materials.push_back(m);
        return m;
    }
    void Quad(const Material& m, Vector3 at, Vector3 scale, Vector3 euler = {}) {
        Graphics::DrawMesh(quad, Matrix4x4::TRS(at, Quaternion::Euler(euler), scale), &m);
    }
    const RasterImage& Render(const SceneRasterOptions& o = {}) {
        raster.Begin(200, 200, Color::Black());
        raster.Draw(DrawList::Current(), *cam, o);
        return raster.image();
    }
    static Color At(const RasterImage& img, int x, int y) {
        const std::uint8_t* p = &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
        return {p[2] / 255.0f, p[1] / 255.0f, p[0] / 255.0f, p[3] / 255.0f};  // bytes B, G, R, A
    }

    Engine engine;
    Camera* cam = nullptr;
    Mesh quad = Mesh::Quad();
    SceneRaster raster;
    std::vector<std::shared_ptr<Material>> materials;
};

// Unshaded colours: the fixed light leaves a quad facing the camera at 0.55 +
// 0.45 * its share of the light; the tests compare what wins, not the shade.
bool Reddish(Color c) { return c.r > 0.3f && c.g < 0.05f && c.b < 0.05f; }
bool Greenish(Color c) { return c.g > 0.3f && c.r < 0.05f && c.b < 0.05f; }

TEST_F(SceneRasterTest, TheNearerOfTwoOverlappingMeshesShowsWhateverOrderTheyWereDrawnIn) {
    auto red = Solid("red", {1, 0, 0, 1}), green = Solid("green", {0, 1, 0, 1});
    for (bool nearFirst : {true, false}) {
        DrawList::Current().Clear();
        if (nearFirst) Quad(*red, {0, 0, 4}, {2, 2, 1});
        Quad(*green, {0.5f, 0, 6}, {4, 4, 1});
        if (!nearFirst) Quad(*red, {0, 0, 4}, {2, 2, 1});
        const RasterImage& img = Render();
        EXPECT_TRUE(Reddish(At(img, 100, 100))) << "near first: " << nearFirst;  // both there: the near one
        EXPECT_TRUE(Greenish(At(img, 135, 100))) << "near first: " << nearFirst;  // only the far one
        EXPECT_NEAR(raster.DepthAt(100, 100), 4, 1e-3);
    }
}

TEST_F(SceneRasterTest, MeshesThatCutThroughEachOtherShowTheNearerPartOfEach) {
    // A flat quad at depth 5 and one turned about y through it: the turned one
    // is farther on the left and nearer on the right. Sorting whole triangles
    // cannot draw this; the depth buffer does, pixel by pixel.
    auto red = Solid("red", {1, 0, 0, 1}), green = Solid("green", {0, 1, 0, 1});
    Quad(*red, {0, 0, 5}, {4, 4, 1});
    Quad(*green, {0, 0, 5}, {4, 4, 1}, {0, 40, 0});
    const RasterImage& img = Render();
    EXPECT_TRUE(Reddish(At(img, 75, 100)));
    EXPECT_TRUE(Greenish(At(img, 125, 100)));
}

TEST_F(SceneRasterTest, SeeThroughDrawsMixOverWhatIsBehindAndHideBehindWhatIsNearer) {
    auto red = Solid("red", {1, 0, 0, 1}), glass = Solid("glass", {0, 0, 1, 0.5f});
    Quad(*red, {0, 0, 4}, {1, 1, 1});    // in front of the left half of the glass
    Quad(*glass, {0.5f, 0, 6}, {4, 4, 1});
    Quad(*red, {1.2f, 0, 8}, {1, 1, 1});  // behind it on the right
    const RasterImage& img = Render();
    EXPECT_TRUE(Reddish(At(img, 100, 100)));  // the glass does not cover the nearer box
    Color behind = At(img, 115, 100);
    EXPECT_GT(behind.r, 0.15f);
    EXPECT_GT(behind.b, 0.15f);
}

TEST_F(SceneRasterTest, TheHighwayFadesBetweenTheDepthsOfItsGlobalVector) {
    // A long strip on the floor running away from the camera, in the highway's
    // shader; the fade starts at depth 6 and is complete at depth 12.
    auto rail = Solid("riel", {1, 1, 1, 1}, kHighwayShader);
    cam->transform().localPosition = {0, 1, 0};
    Quad(*rail, {0, 0, 10}, {1, 20, 1}, {90, 0, 0});
    auto brightness = [&](int y) {
        const RasterImage& img = raster.image();
        return At(img, 100, y).g;
    };
    Shader::SetGlobalVector(kDepthFadeRieles, {0, 0, 0, 0});
    Render();
    // A floor point at depth z shows at row 100 + 100 / z. Without a fade the
    // strip is drawn whole: near (depth 2, row 150) and far (depth 16.7, row 106) alike.
    const float nearUnfaded = brightness(150), farUnfaded = brightness(106);
    EXPECT_GT(nearUnfaded, 0.3f);
    EXPECT_GT(farUnfaded, 0.3f);

    Shader::SetGlobalVector(kDepthFadeRieles, {6, 12, 0, 0});
    Render();
    EXPECT_NEAR(brightness(150), nearUnfaded, 0.01f);  // depth 2: before the fade
    // Depth 8 (a third of the way): dimmer, but there.
    float mid = brightness(100 + static_cast<int>(100.0f / 8));
    EXPECT_LT(mid, nearUnfaded * 0.8f);
    EXPECT_GT(mid, nearUnfaded * 0.4f);
    EXPECT_LT(brightness(106), 0.02f);  // beyond depth 12: gone, the background shows

    // Other shaders do not read the vector.
    DrawList::Current().Clear();
    auto plain = Solid("suelo", {1, 1, 1, 1});
    Quad(*plain, {0, 0, 10}, {1, 20, 1}, {90, 0, 0});
    Render();
    EXPECT_NEAR(brightness(106), farUnfaded, 0.01f);
}

TEST_F(SceneRasterTest, ATextureIsSampledAtTheMeshUvsAndTintedByTheColour) {
    RasterImage tex{2, 1, {255, 0, 0, 255, 0, 255, 0, 255}};  // red | green
    SceneRasterOptions o;
    o.texture = [&](const std::string& name) { return name == "mitad" ? &tex : nullptr; };
    auto m = Solid("marcador", {1, 1, 1, 1});
    m->SetTexture(kBaseMap, "mitad");
    Quad(*m, {0, 0, 2}, {2, 2, 1});
    const RasterImage& img = Render(o);
    EXPECT_TRUE(Reddish(At(img, 70, 100)));
    EXPECT_TRUE(Greenish(At(img, 130, 100)));
    // An unknown texture draws the plain colour.
    m->SetTexture(kBaseMap, "otra");
    DrawList::Current().Clear();
    Quad(*m, {0, 0, 2}, {2, 2, 1});
    Color plain = At(Render(o), 70, 100);
    EXPECT_GT(plain.g, 0.3f);
    EXPECT_GT(plain.r, 0.3f);
}

}  // namespace

namespace {

TEST_F(SceneRasterTest, OnAClearBackgroundThePictureKeepsWhatCoversEachPixelForABackdrop) {
    auto red = Solid("red", {1, 0, 0, 1}), glass = Solid("glass", {0, 0, 1, 0.5f});
    Quad(*red, {-1, 0, 4}, {1, 1, 1});
    Quad(*glass, {1, 0, 4}, {1, 1, 1});
    raster.Begin(200, 200, Color::Clear());
    raster.Draw(DrawList::Current(), *cam);
    const RasterImage& img = raster.image();
    EXPECT_FLOAT_EQ(At(img, 100, 20).a, 0) << "nothing there: the backdrop shows";
    EXPECT_FLOAT_EQ(At(img, 75, 100).a, 1) << "an opaque mesh hides it";
    Color g = At(img, 125, 100);
    EXPECT_NEAR(g.a, 0.5f, 0.01f);
    EXPECT_LE(g.b, g.a + 0.01f) << "colours premultiplied by what covers the pixel";
    EXPECT_GT(g.b, 0.2f);
}

}  // namespace
