/*
 * Runs the OpenGL side of the game around a Rules object that holds the game's state. Init sets
 * the GL state, loads the textures and has Generate record the shapes as display lists, whose
 * handles are stored in Rules. After that, Advance passes the keys to Rules for one step, and
 * Render draws what Rules then contains. Resize fits the projection to the world's rectangle. List
 * and texture names belong to the GL context, so they are created and deleted only while it is
 * current.
 */
#include "app/shell/game/AsteroidsGame.h"

#include "app/shell/game/GameResources.h"
#include "app/shell/game/GameSounds.h"
#include "app/shell/game/GameTextures.h"
#include "platform/owl/GdiObjects.h"
#include "platform/owl/Keyboard.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <ctime>

namespace game {

namespace {

bool IsFirstOfApril() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_mon counts from 0, so 3 is April. The date is that of the local time zone.
    return local.tm_mon == 3 && local.tm_mday == 1;
}

} // namespace

AsteroidsGame::AsteroidsGame(HINSTANCE module, std::uint32_t seed) : Module(module), Rules(*this) {
    SeedRandom(seed);
    Sounds = std::make_unique<GameSounds>(module);
    // Read once: a game that runs past midnight keeps the flag it started with.
    AprilFlag = IsFirstOfApril();
}

AsteroidsGame::AsteroidsGame(HINSTANCE module)
    : AsteroidsGame(module, static_cast<std::uint32_t>(std::time(nullptr))) {}

// ReleaseObjects comes first, while the ship sprite and the list handles in Rules still exist.
// Without a current context the texture names are merely dropped, since GL calls would not reach
// the right context.
AsteroidsGame::~AsteroidsGame() {
    ReleaseObjects();
    Rules.Asteroids.clear();
    Sounds.reset();
    if (MakeCurrent()) {
        for (unsigned& texture : Textures) {
            if (texture != 0) {
                glDeleteTextures(1, &texture);
            }
        }
    }
    Textures.clear();
}

void AsteroidsGame::ReleaseObjects() {
    const bool current = MakeCurrent();
    if (Rules.ShipSprite) {
        if (current) {
            // The sprite's lists have to be deleted before the sprite that knows their handles is
            // destroyed.
            Rules.ShipSprite->DeleteLists();
        }
        Rules.ShipSprite.reset();
    }
    Rules.Stars.clear();
    // Without the context the ship and stars are still freed, but the list handles stay as they
    // are.
    if (!current) {
        return;
    }
    for (int& list : Rules.AsteroidLists) {
        if (list != 0) {
            glDeleteLists(static_cast<GLuint>(list), 1);
            // Zero means "no list", so a second call, or a later Generate, does not delete the
            // same list again.
            list = 0;
        }
    }
    if (Rules.SaucerList != 0) {
        glDeleteLists(static_cast<GLuint>(Rules.SaucerList), 1);
        Rules.SaucerList = 0;
    }
    if (Rules.DebrisLists[0] != 0) {
        // The four debris lists were reserved as one block, so the first handle is enough to
        // delete them all.
        glDeleteLists(static_cast<GLuint>(Rules.DebrisLists[0]), 4);
        Rules.DebrisLists.fill(0);
    }
}

bool AsteroidsGame::Init() {
    MakeCurrent();
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_POINT_SMOOTH);
    glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
    glShadeModel(GL_SMOOTH);
    // With no depth test, the order of drawing in DrawFrame decides what covers what.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // Texture coordinates are derived from the vertex positions in object space wherever
    // generation is enabled, so the texture moves and turns with the shape.
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);

    // A repeated Init keeps the textures already loaded; the display lists are recorded anew by
    // Generate.
    if (Textures.empty()) {
        for (int i = 0; i < kTextureCount; ++i) {
            Textures.push_back(LoadTexture(Module, kFirstTexture + static_cast<UINT>(i)));
        }
    }
    Generate();
    OWL::TFont font("Verdana", -12, 0, 0, 0, 400);
    BuildFont(font, 0.0f, 1);
    return true;
}

void AsteroidsGame::RebuildAsteroidLists() {
    if (!MakeCurrent()) {
        return;
    }
    // The three lists are a consecutive block, so the first handle speaks for all of them.
    if (Rules.AsteroidLists[0] != 0) {
        glDeleteLists(static_cast<GLuint>(Rules.AsteroidLists[0]), 3);
        Rules.AsteroidLists.fill(0);
    }
    const GLuint first = glGenLists(3);
    // glGenLists returns 0 when it cannot reserve the block. The handles are then still 0, which
    // later deletions take as nothing to delete.
    if (first == 0) {
        return;
    }
    for (int i = 0; i < 3; ++i) {
        const GLuint list = first + static_cast<GLuint>(i);
        Rules.AsteroidLists[static_cast<std::size_t>(i)] = static_cast<int>(list);
        const GamePoint size = Rules.AsteroidSizes[static_cast<std::size_t>(i)];
        glNewList(list, GL_COMPILE);
        RecordAsteroidOutline(size.x, size.y);
        glEndList();
    }
}

// Can be called again: each group of lists is deleted before its replacement is recorded, so old
// lists do not pile up in the context.
void AsteroidsGame::Generate() {
    MakeCurrent();
    RebuildAsteroidLists();

    if (Rules.SaucerList != 0) {
        glDeleteLists(static_cast<GLuint>(Rules.SaucerList), 1);
    }
    Rules.SaucerList = static_cast<int>(glGenLists(1));
    glNewList(static_cast<GLuint>(Rules.SaucerList), GL_COMPILE);
    RecordSaucerOutline(3.0);
    glEndList();

    // The debris: two splinters, a spark and a sliver of the ship.
    if (Rules.DebrisLists[0] != 0) {
        glDeleteLists(static_cast<GLuint>(Rules.DebrisLists[0]), 4);
    }
    const double p = AsteroidsRules::kShipWidth * 0.25;
    const double q = AsteroidsRules::kShipHeight * 0.25;
    const GLuint debris = glGenLists(4);
    for (int i = 0; i < 4; ++i) {
        // On failure all four handles become 0, not 0 to 3, since 1 to 3 could be the names of
        // other lists.
        Rules.DebrisLists[static_cast<std::size_t>(i)] = debris == 0 ? 0 : static_cast<int>(debris) + i;
    }
    if (debris != 0) {
        glNewList(debris, GL_COMPILE);
        glBegin(GL_POLYGON);
        glVertex2d(p, 0.0);
        glVertex2d(0.0, q / 2.0);
        glVertex2d(0.0, 0.0);
        glVertex2d(p, 0.0);
        glEnd();
        glEndList();
        glNewList(debris + 1, GL_COMPILE);
        glBegin(GL_POLYGON);
        glVertex2d(0.0, q / 2.0);
        glVertex2d(-2.0 * p, q);
        glVertex2d(-0.6 * p, 0.0);
        glVertex2d(0.0, q);
        glEnd();
        glEndList();
        glNewList(debris + 2, GL_COMPILE);
        // The size is recorded in the list and set each time the list is called; it stays in force
        // afterwards until something else changes it.
        glPointSize(4.0f);
        glBegin(GL_POINTS);
        glVertex2d(0.0, 0.0);
        glEnd();
        glEndList();
        glNewList(debris + 3, GL_COMPILE);
        glBegin(GL_POLYGON);
        glVertex2d(p / 3.0, 0.0);
        glVertex2d(0.0, -q);
        glVertex2d(0.0, 0.0);
        glVertex2d(p / 3.0, 0.0);
        glEnd();
        glEndList();
    }

    if (Rules.ShipSprite) {
        // The old sprite's lists go before CreateShip; BuildLists then records those of the sprite
        // that is in place after it.
        Rules.ShipSprite->DeleteLists();
    }
    Rules.CreateShip();
    Rules.ShipSprite->BuildLists();
}

bool AsteroidsGame::Resize(int width, int height) {
    // When Rules.Resize returns false, projection and viewport stay as they were, and the call
    // still reports success.
    if (!Rules.Resize(width, height)) {
        return true;
    }
    MakeCurrent();
    const GameRect& world = World().Rect;
    glMatrixMode(GL_PROJECTION);
    // gluOrtho2D multiplies the current matrix, so without the reset each resize would add to the
    // one before.
    glLoadIdentity();
    gluOrtho2D(world.left, world.right, world.bottom, world.top);
    // The drawing code loads and changes the modelview matrix and expects this mode to be
    // selected.
    glMatrixMode(GL_MODELVIEW);
    glViewport(0, 0, width, height);
    return true;
}

bool AsteroidsGame::Advance() {
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    // The other overload takes the key table as an argument, so a step can also be run with keys
    // that were not read from the keyboard.
    return Advance(keys);
}

bool AsteroidsGame::Advance(const BYTE* keys) {
    return Rules.Frame(keys);
}

// Does not make the context current itself, so the caller must have done so. glFlush only hands
// the commands on; it does not swap buffers.
bool AsteroidsGame::Render() {
    if (!Rules.IsInitialised()) {
        return false;
    }
    DrawFrame();
    glFlush();
    return true;
}

// On the first of April the choice is among the textures after the first kRockTextures, on other
// days among those first ones. If no extra textures are loaded, the flag has no effect; 0, GL's
// default texture, is returned when there are none at all.
unsigned AsteroidsGame::RandomTexture() {
    const int count = static_cast<int>(Textures.size());
    if (count == 0) {
        return 0;
    }
    if (AprilFlag && count > kRockTextures) {
        return Textures[static_cast<std::size_t>(kRockTextures + RandomInt(count - kRockTextures))];
    }
    return Textures[static_cast<std::size_t>(RandomInt(std::min(count, kRockTextures)))];
}

void AsteroidsGame::PlaySound(int resource) {
    if (Sounds) {
        Sounds->Play(resource);
    }
}

void AsteroidsGame::Text(double x, double y, double sx, double sy, const char* text) {
    glLoadIdentity();
    // GL applies the scaling to the glyphs first and the shift afterwards, so x and y are world
    // positions whatever the text size.
    glTranslated(x, y, 0.0);
    glScaled(sx, sy, sx);
    // The "%s" keeps a percent sign in the text from being read as a format.
    TextOutput("%s", text);
}

void AsteroidsGame::DrawShip() {
    Ship& ship = *Rules.ShipSprite;
    if (ship.IsActive()) {
        ship.Draw();
    } else if (ship.IsExploding()) {
        if (Rules.ExplosionTime < 0.3) {
            // The wreck, shaking where it was hit.
            ship.SetActive(true);
            ship.Draw();
            ship.SetActive(false);
        } else {
            for (auto& particle : Rules.Debris) {
                if (particle->IsActive()) {
                    particle->Draw();
                }
            }
        }
    }
}

void AsteroidsGame::DrawTitle() {
    glColor3d(1.0, 1.0, 1.0);
    Text(-0.5, 0.0, 0.2, 0.6, "ASTEROIDS");
    Text(-0.3, -0.1, 0.05, 0.05, "Press Ctrl to fire");
    Text(-0.3, -0.15, 0.05, 0.05, "Press Arrow keys to move");
    Text(-0.3, -0.2, 0.05, 0.05, "Press Shift for shields");
    Text(-0.3, -0.25, 0.05, 0.05, "Press Space for hyperspace");
    Text(-0.3, -0.3, 0.05, 0.05, "Press Esc to Quit");
    Text(-0.3, -0.4, 0.06, 0.07, "Press Enter to Start");
}

void AsteroidsGame::DrawTexts() {
    const double top = World().Rect.top;
    glColor3d(1.0, 1.0, 1.0);
    glLoadIdentity();
    glTranslated(-0.1, 0.85 * top, 0.0);
    glScaled(0.1, 0.1, 0.1);
    // Room for any int: the longest, -2147483648, takes 11 characters and the terminator.
    char score[16];
    std::snprintf(score, sizeof(score), "%d", Rules.Score);
    TextOutput("%s", score);

    // -2 lives stands for the title screen. While the last ship explodes, the second branch still
    // applies, so "Game Over" waits until the explosion has ended.
    if (Rules.Lives == -2) {
        DrawTitle();
    } else if (Rules.Lives >= 1 || Rules.ShipSprite->IsExploding()) {
        // The spare ships.
        for (int i = 0; i <= Rules.Lives - 2; ++i) {
            glLoadIdentity();
            glTranslated(0.05 * i, 0.8 * top, 0.0);
            glRotated(90.0, 0.0, 0.0, 1.0);
            glScaled(0.5, 0.5, 0.5);
            glColor3d(1.0, 1.0, 1.0);
            glCallList(static_cast<GLuint>(Rules.ShipSprite->GetBodyList()));
        }
    } else {
        glColor3d(1.0, 1.0, 1.0);
        Text(-0.35, 0.0, 0.15, 0.15, "Game Over");
        Text(-0.2, -0.3, 0.05, 0.05, "Press Enter to Start");
        Text(-0.2, -0.4, 0.05, 0.05, "Press Esc to Quit");
    }
}

// Draws from back to front: stars, bullets, asteroids, ship and texts, and last the saucer with
// its bullet, which therefore cover the score.
void AsteroidsGame::DrawFrame() {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClear(GL_COLOR_BUFFER_BIT);

    glLoadIdentity();
    glColor3d(1.0, 1.0, 1.0);
    for (auto& star : Rules.Stars) {
        star->Draw();
    }
    for (auto& bullet : Rules.ShipBullets) {
        if (bullet->IsActive()) {
            bullet->Draw();
        }
    }
    for (auto& asteroid : Rules.Asteroids) {
        if (asteroid->IsActive()) {
            asteroid->Draw();
        }
    }
    DrawShip();
    DrawTexts();
    // The saucer may be absent, so its pointer is tested; its bullet is a plain member that exists
    // throughout and needs only the active check.
    if (Rules.SaucerSprite) {
        Rules.SaucerSprite->Draw();
    }
    if (Rules.SaucerBullet.IsActive()) {
        Rules.SaucerBullet.Draw();
    }
}

} // namespace game
