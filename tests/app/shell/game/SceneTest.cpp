// The game's scene drawn off screen: the title screen and a frame of play,
// probed at known places and kept as pictures; rock textures in their true
// colours; drawing a frame does not advance the game.

#include "app/shell/game/AsteroidsGame.h"
#include "app/shell/game/GameResources.h"
#include "app/shell/game/GameTextures.h"
#include "platform/ogl/RenderContext.h"
#include "platform/owl/Module.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/app/shell/game/GameTestSupport.h"
#include "tests/docview/core/TestRecordings.h"
#include "tests/platform/ogl/OglTestSupport.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>

using namespace game;

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300; // world top 0.75: 200 pixels a unit

std::vector<BYTE> SolidJpeg(QColor colour, int size) {
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    return std::vector<BYTE>(bytes.begin(), bytes.end());
}

// The pixel of a world point.
QPoint PixelOf(double x, double y) {
    return QPoint(static_cast<int>((x + 1.0) * 200.0), static_cast<int>((0.75 - y) * 200.0));
}

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        docviewtest::EnsureQtApp();
        ASSERT_TRUE(ogl::RenderingAvailable());
        // The first rock texture is plain blue, so its colour shows whether
        // the texture's red and blue were kept apart.
        module = std::make_unique<OWL::TModule>("GameScene", [](win::ResourceModule& r) {
            AddGameResources(r);
            r.AddData(10, kFirstTexture, SolidJpeg(QColor(0, 0, 255), 64));
        });
        scene = std::make_unique<AsteroidsGame>(module->GetHandle(), 4242u);
        scene->SetAprilFlag(false);
        ASSERT_TRUE(scene->Create(nullptr));
        ASSERT_TRUE(scene->InitScene());
        ASSERT_TRUE(scene->ResizeScene(kWidth, kHeight));
    }
    void TearDown() override {
        scene.reset();
        module.reset();
    }

    QImage Frame() {
        EXPECT_TRUE(scene->RenderScene());
        return ogltest::ImageOf(*scene->GetContext());
    }
    static void Keep(const QImage& image, const char* name) {
        image.save(QString::fromStdString((shelltest::OutputFolder() / name).string()));
    }
    // Pixels of a rectangle brighter than mid-grey.
    static int Bright(const QImage& image, QRect area) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                n += qGray(image.pixel(x, y)) > 160 ? 1 : 0;
            }
        }
        return n;
    }

    gametest::ManualClock clock;
    std::unique_ptr<OWL::TModule> module;
    std::unique_ptr<AsteroidsGame> scene;
};

TEST_F(SceneTest, TheTitleScreenShowsItsTextsOverTheDriftingRocks) {
    AsteroidsRules& rules = scene->GetRules();
    ASSERT_EQ(rules.Lives, -2);
    Keep(Frame(), "game-title.png");

    // Without rocks and stars only the texts are left to probe.
    rules.Asteroids.clear();
    rules.Stars.clear();
    const QImage image = Frame();
    // "ASTEROIDS" from (-0.5, 0) upwards, large.
    const QPoint title = PixelOf(-0.5, 0.0);
    EXPECT_GT(Bright(image, QRect(title.x(), title.y() - 80, 200, 75)), 2000);
    // The small lines below it, from (-0.3, -0.1) down to (-0.3, -0.4).
    const QPoint lines = PixelOf(-0.3, -0.1);
    EXPECT_GT(Bright(image, QRect(lines.x(), lines.y() - 8, 150, 70)), 300);
    // The score "0" at the top.
    const QPoint score = PixelOf(-0.1, 0.85 * 0.75);
    EXPECT_GT(Bright(image, QRect(score.x(), score.y() - 16, 16, 16)), 5);
    // Nothing right of the texts nor below them.
    EXPECT_EQ(Bright(image, QRect(330, 0, 70, 300)), 0);
    EXPECT_EQ(Bright(image, QRect(0, 250, 400, 50)), 0);
}

TEST_F(SceneTest, AFrameOfPlayShowsTheShipTexturedRocksTheSaucerAndTheSpareShips) {
    AsteroidsRules& rules = scene->GetRules();
    rules.StartGame();
    rules.Stars.clear();
    rules.Asteroids.clear();
    // A large rock textured plain blue on the left.
    auto rock = rules.MakeAsteroid(2, scene->GetTextures()[0]);
    rock->SetPosition(-0.7, 0.3);
    rules.Asteroids.push_front(rock);
    // An untextured medium rock on the right, the saucer above, a bullet.
    auto grey = rules.MakeAsteroid(1, 0);
    grey->SetPosition(0.5, -0.3);
    rules.Asteroids.push_front(grey);
    rules.SpawnSaucer(true);
    rules.SaucerSprite->SetPosition(0.2, 0.4);
    rules.ShipBullets[0]->Fire(0.3, 0.0, 0.0);
    rules.ShipSprite->SetAngle(30.0);
    const QImage image = Frame();
    Keep(image, "game-play.png");

    // The ship at the centre.
    const QPoint ship = PixelOf(0.03, -0.0225);
    EXPECT_GT(Bright(image, QRect(ship.x() - 4, ship.y() - 4, 9, 9)), 10);
    // The blue rock is blue: blue well above red and green at its centre.
    const QPoint centre = PixelOf(-0.7 + 0.075, 0.3 - 0.075);
    const QRgb blue = image.pixel(centre);
    EXPECT_GT(qBlue(blue), 40);
    EXPECT_GT(qBlue(blue), 3 * qRed(blue) + 10);
    EXPECT_GT(qBlue(blue), 3 * qGreen(blue) + 10);
    // The untextured rock is grey.
    const QRgb stone = image.pixel(PixelOf(0.5 + 0.0495, -0.3 - 0.0495));
    EXPECT_GT(qRed(stone), 60);
    EXPECT_NEAR(qRed(stone), qBlue(stone), 12);
    // The saucer is light grey.
    EXPECT_GT(qGray(image.pixel(PixelOf(0.26, 0.4 - 0.02))), 150);
    // The bullet is a reddish point.
    const QRgb bullet = image.pixel(PixelOf(0.3, 0.0));
    EXPECT_GT(qRed(bullet), 150);
    EXPECT_LT(qGreen(bullet), qRed(bullet));
    // Two spare ships at the top beside the score.
    EXPECT_GT(Bright(image, QRect(PixelOf(0.0, 0.6).x() - 4, PixelOf(0.0, 0.6).y() - 5, 9, 10)), 3);
    EXPECT_GT(Bright(image, QRect(PixelOf(0.05, 0.6).x() - 4, PixelOf(0.05, 0.6).y() - 5, 9, 10)), 3);
    EXPECT_EQ(Bright(image, QRect(PixelOf(0.10, 0.6).x() - 4, PixelOf(0.10, 0.6).y() - 5, 9, 10)), 0);
    // Black space elsewhere.
    EXPECT_EQ(image.pixel(PixelOf(-0.5, -0.6)) & 0xFFFFFFu, 0u);
}

TEST_F(SceneTest, DrawingAFrameDoesNotAdvanceTheGame) {
    AsteroidsRules& rules = scene->GetRules();
    const GamePoint before = rules.Asteroids.front()->GetPosition();
    const double now = rules.Now;
    clock.Advance(20);
    Frame();
    Frame();
    EXPECT_EQ(rules.Asteroids.front()->GetPosition().x, before.x);
    EXPECT_EQ(rules.Now, now);
    // Advancing moves the rocks by one frame's worth.
    const GamePoint v = rules.Asteroids.front()->GetVelocity();
    const BYTE keys[256] = {};
    scene->Advance(keys);
    EXPECT_NEAR(rules.Asteroids.front()->GetPosition().x, before.x + v.x * 0.02, 1e-9);
}

TEST_F(SceneTest, TexturesAreTheNineResourcesAndTheFirstOfAprilPicksThePlayfulOnes) {
    const auto& textures = scene->GetTextures();
    ASSERT_EQ(textures.size(), 9u);
    for (unsigned t : textures) {
        EXPECT_NE(t, 0u);
    }
    for (int i = 0; i < 50; ++i) {
        const unsigned t = scene->RandomTexture();
        EXPECT_TRUE(t == textures[0] || t == textures[1] || t == textures[2]);
    }
    scene->SetAprilFlag(true);
    scene->RetextureAsteroids();
    for (const auto& rock : scene->GetRules().Asteroids) {
        EXPECT_NE(std::find(textures.begin() + 3, textures.end(), rock->GetTexture()), textures.end());
    }
}

TEST(GameTexturesTest, PicturesDecodeInRedGreenBlueOrderAndBadOnesAreRefused) {
    docviewtest::EnsureQtApp();
    const std::vector<BYTE> red = SolidJpeg(QColor(255, 0, 0), 16);
    TexturePixels pixels;
    ASSERT_TRUE(DecodeTexture(red.data(), red.size(), pixels));
    EXPECT_EQ(pixels.Width, 16);
    EXPECT_EQ(pixels.Rgb.size(), 16u * 16u * 3u);
    EXPECT_GT(pixels.Rgb[0], 240);
    EXPECT_LT(pixels.Rgb[2], 15);

    const std::vector<BYTE> garbage(300, 0x5A);
    EXPECT_FALSE(DecodeTexture(garbage.data(), garbage.size(), pixels));
    EXPECT_FALSE(DecodeTexture(nullptr, 0, pixels));
    // A picture claiming to be enormous is refused before it is unpacked.
    QImage small(8, 8, QImage::Format_RGB32);
    small.fill(Qt::white);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    small.save(&buffer, "PNG");
    png[16] = 0x00; png[17] = 0x01; png[18] = 0x00; png[19] = 0x00; // width 65536
    EXPECT_FALSE(DecodeTexture(reinterpret_cast<const BYTE*>(png.data()), static_cast<std::size_t>(png.size()), pixels));

    // The program's pictures: three rock surfaces of 512 and six of 256.
    for (int i = 0; i < kTextureCount; ++i) {
        const std::vector<BYTE> jpeg = MakeTextureJpeg(i);
        ASSERT_TRUE(DecodeTexture(jpeg.data(), jpeg.size(), pixels)) << i;
        EXPECT_EQ(pixels.Width, i < kRockTextures ? 512 : 256) << i;
        EXPECT_EQ(pixels.Height, pixels.Width);
    }
}

} // namespace
