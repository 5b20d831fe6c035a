// Drawing of the game's sprites and the display lists they are drawn with.
// Every operation here runs with the game's OpenGL context current.

#include "app/shell/game/Sprites.h"

#include <GL/gl.h>

#include <cmath>
#include <initializer_list>
#include <numbers>

namespace game {

namespace {

constexpr double kPi = std::numbers::pi;

void Grey(double level) {
    glColor3d(level, level, level);
}

} // namespace

// OpenGL applies these in reverse: the list is turned about its own origin, then moved to the
// centre. The matrix stays set afterwards, and Ship::Draw uses it for the flame and the shield.
void Sprite::DrawListAt(const GamePoint& centre) const {
    glLoadIdentity();
    glTranslated(centre.x, centre.y, 0.0);
    glRotated(Angle, 0.0, 0.0, 1.0);
    glCallList(static_cast<GLuint>(DisplayList));
}

void Particle::Draw() {
    const GamePoint centre = GetCenter();
    glLoadIdentity();
    glTranslated(centre.x, centre.y, 0.0);
    glRotated(Angle, 0.0, 0.0, 1.0);
    // One value sets both the grey and the size: 0.5 draws a half-size piece in mid grey.
    Grey(Brightness);
    glScaled(Brightness, Brightness, Brightness);
    glCallList(static_cast<GLuint>(DisplayList));
}

// Neither a colour nor a matrix is set here, so the star takes both from whatever was current
// before. The width serves as the point size.
void Star::Draw() {
    glPointSize(static_cast<GLfloat>(Width));
    glBegin(GL_POINTS);
    glVertex2d(Rect.left, Rect.top);
    glEnd();
}

void Bullet::Draw() {
    glLoadIdentity();
    glPointSize(4.0f);
    glColor3d(1.0, 0.4, 0.4);
    glBegin(GL_POINTS);
    glVertex2d(Rect.left, Rect.top);
    glEnd();
}

// Deleting first keeps a rebuild from leaking the old lists. The shapes lie around the origin with
// the nose along +x, the direction in which Ship::Thrust pushes at angle 0.
void Ship::BuildLists() {
    DeleteLists();
    const double r = Width / 2.0;
    const double t = Height / 2.0;

    DisplayList = static_cast<int>(glGenLists(1));
    glNewList(static_cast<GLuint>(DisplayList), GL_COMPILE);
    glPointSize(1.0f);
    glBegin(GL_POLYGON);
    // No colour is recorded before this corner, so it takes the one current when the list is
    // called; Draw sets white for that. The flame list likewise starts in the yellow that Draw
    // sets.
    glVertex2d(r, 0.0);
    Grey(0.4);
    glVertex2d(-r, t);
    glVertex2d(-0.6 * r, 0.0);
    glVertex2d(-r, -t);
    Grey(1.0);
    glVertex2d(r, 0.0);
    glEnd();
    glEndList();

    FlameList = static_cast<int>(glGenLists(1));
    glNewList(static_cast<GLuint>(FlameList), GL_COMPILE);
    glBegin(GL_POLYGON);
    glVertex2d(-0.6 * r, 0.0);
    glColor3d(1.0, 0.4, 0.4);
    glVertex2d(-0.7 * r, t / 3.0);
    // The tip is 1.6 r behind the centre, while the tail corners are at 1.0 r.
    glVertex2d(-0.8 * Width, 0.0);
    glVertex2d(-0.7 * r, -t / 3.0);
    glColor3d(1.0, 1.0, 0.0);
    glVertex2d(-0.6 * r, 0.0);
    glEnd();
    glEndList();

    ShieldList = static_cast<int>(glGenLists(1));
    glNewList(static_cast<GLuint>(ShieldList), GL_COMPILE);
    glBegin(GL_LINE_LOOP);
    for (int i = 0; i < 100; ++i) {
        const double a = i * 2.0 * kPi / 100.0;
        glVertex2d(ShieldRadius * std::cos(a), ShieldRadius * std::sin(a));
    }
    glEnd();
    glEndList();
}

void Ship::DeleteLists() {
    for (int* list : {&DisplayList, &FlameList, &ShieldList}) {
        // Zero stands for no list, so calling this twice does no harm. The destructor calls it
        // too, so a ship that still has lists needs the context current when it dies.
        if (*list != 0) {
            glDeleteLists(static_cast<GLuint>(*list), 1);
            *list = 0;
        }
    }
}

void Ship::Draw() {
    if (!Active) {
        return;
    }
    glColor3d(1.0, 1.0, 1.0);
    DrawListAt(GetCenter());
    if (const int edges = EdgeCode(Rect); edges != 0) {
        glColor3d(1.0, 1.0, 1.0);
        DrawListAt(GhostShift(GetCenter(), edges));
    }
    if (Thrusting) {
        // The flame is placed by the matrix the last DrawListAt left, so nothing may change the
        // matrix in between.
        glColor3d(1.0, 1.0, 0.0);
        glCallList(static_cast<GLuint>(FlameList));
    }
    if (ShieldOn) {
        // Energy above 1.0 shows as full white, so a full shield of 3.0 begins to dim only in its
        // last second.
        Grey(std::fmin(ShieldEnergy, 1.0));
        glCallList(static_cast<GLuint>(ShieldList));
    }
}

void Saucer::Draw() {
    glLoadIdentity();
    // The outline begins at its left tip, so the origin goes to the middle of the left edge and
    // not to the centre.
    glTranslated(Rect.left, Rect.top - Height / 2.0, 0.0);
    glScaled(Width / 3.0, Height / 2.0, 1.0);
    glCallList(static_cast<GLuint>(DisplayList));
    // Clears the scaling, which would otherwise act on a later sprite that sets no matrix, such as
    // a star.
    glLoadIdentity();
}

void Asteroid::Draw() {
    if (Texture != 0) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, Texture);
    }
    DrawListAt(GetCenter());
    if (const int edges = EdgeCode(Rect); edges != 0) {
        DrawListAt(GhostShift(GetCenter(), edges));
    }
    // Texturing is switched off again so that the sprites drawn next stay untextured.
    if (Texture != 0) {
        glDisable(GL_TEXTURE_2D);
    }
}

void RecordAsteroidOutline(double w, double h) {
    static constexpr double kPalette[5][3] = {{0.34, 0.34, 0.32},
                                              {0.4, 0.4, 0.38},
                                              {0.45, 0.45, 0.42},
                                              {0.53, 0.51, 0.5},
                                              {0.6, 0.6, 0.6}};
    // Half the diagonal, the same radius Asteroid::Placed uses for collisions.
    const double radius = 0.5 * std::sqrt(w * w + h * h);
    double rho = 0.12;
    int colour = 0;
    glBegin(GL_POLYGON);
    for (int i = 0; i < 25; ++i) {
        glColor3dv(kPalette[colour]);
        const double a = i * 2.0 * kPi / 25.0;
        double d = RandomSigned(100) * w * 0.005 + 0.04;
        // rho is how far a corner is pulled in, as a share of the radius. A step that would pass
        // 0.3 is turned round: from 0.28, a step of 0.05 becomes -0.05 and gives 0.23, a corner at
        // 77 percent of the radius. The second test does the same for a value under 0.1.
        if (std::fabs(rho + d) > 0.3) {
            d = -d;
        }
        if (std::fabs(rho + d) < 0.1) {
            d = -d;
        }
        rho += d;
        // The texture position follows the angle alone, so the dents do not distort the picture.
        glTexCoord2d(0.5 * std::cos(a) + 0.5, 0.5 * std::sin(a) + 0.5);
        glVertex2d((1.0 - rho) * radius * std::cos(a), (1.0 - rho) * radius * std::sin(a));
        if (RandomReal(100) < 33.0) {
            colour = (colour + 1) % 5;
        }
    }
    glEnd();
}

void RecordSaucerOutline(double k) {
    static constexpr double kPoints[13][2] = {
        {0.0, 0.0},    {0.15, 0.25},  {0.35, 0.45},   {0.65, 0.45},  {0.85, 0.25},
        {1.0, 0.0},    {0.15, -0.25}, {0.35, -0.45},  {0.65, -0.45}, {0.85, -0.25},
        {0.35, 0.5},   {0.5, 0.55},   {0.65, 0.5}};
    // Corners are indices into kPoints, whose x runs from 0 to 1. The four polygons are the upper
    // part, the lower part, the middle band and the dome.
    const auto polygon = [k](std::initializer_list<int> corners) {
        glBegin(GL_POLYGON);
        for (int i : corners) {
            glVertex2d(kPoints[i][0] * k, kPoints[i][1] * k);
        }
        glEnd();
    };
    Grey(0.9);
    polygon({1, 2, 3, 4});
    polygon({6, 7, 8, 9});
    Grey(0.8);
    polygon({0, 1, 4, 5, 9, 6});
    Grey(0.85);
    polygon({2, 10, 11, 12, 3});
}

} // namespace game
