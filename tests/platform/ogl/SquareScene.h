#pragma once

// A known scene for the tests: a red square of side 2 at the origin, in a
// display list made by Generate, seen from (0, 0, 10). The background is
// dark blue on screen and white when printing.

#include "platform/ogl/OGL.h"

#include <GL/gl.h>

class SquareScene : public OGL {
public:
    SquareScene() { SetEyePoint(Vec(0.0, 0.0, 10.0)); }
    ~SquareScene() override {
        if (MakeCurrent() && List != 0) {
            glDeleteLists(List, 1);
        }
    }
    bool Init() override {
        ++Inits;
        glEnable(GL_DEPTH_TEST);
        Generate();
        return true;
    }
    void Generate() override {
        if (List == 0) {
            List = glGenLists(1);
        }
        glNewList(List, GL_COMPILE);
        glColor3d(1.0, 0.0, 0.0);
        glBegin(GL_QUADS);
        glVertex3d(-1.0, -1.0, 0.0);
        glVertex3d(1.0, -1.0, 0.0);
        glVertex3d(1.0, 1.0, 0.0);
        glVertex3d(-1.0, 1.0, 0.0);
        glEnd();
        glEndList();
    }
    bool Render() override {
        ++Renders;
        if (PrintMode) {
            glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
        } else {
            glClearColor(0.0f, 0.0f, 0.5f, 1.0f);
        }
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SetupCamera();
        glCallList(List);
        return true;
    }

    unsigned List = 0;
    int Inits = 0;
    int Renders = 0;
};
