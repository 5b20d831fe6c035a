// Draws the example pictures of the reference-image libraries that ship
// with the program and writes each library as the program reads it: a
// folder of JPEG pictures with their description texts and the catalogue
// "images.txt". Run by the build: make_reference_images <image folder>.
//
// The libraries and their folders are those the factory settings list in
// section IMAGE_LIBRARIES. The pictures are schematic drawings of the
// temporomandibular joint (as a diagram, a tomogram, an MRI or an
// anatomical section) at the stages of internal derangement, and of the
// equipment, the muscles, the graphs and the range of motion.

#include "app/shell/JpegBytes.h"

#include <QFont>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// The drawings below use fixed pixel coordinates made for this size, with y growing downwards;
// changing it means adjusting them as well.
constexpr int kWidth = 480;
constexpr int kHeight = 360;
constexpr double kPi = 3.14159265358979323846;

// How a joint is shown.
enum class Look { Diagram, Tomogram, Mri, Section };

// A joint at a stage of internal derangement: 0 normal, 1 to 3 a disc
// displaced further forward (reducing on opening up to stage 2), 4 and 5
// with the condyle worn and the disc perforated.
struct Joint {
    int stage = 0;
    // Puts the condyle on the eminence and, up to stage 2, the disc back on top of it.
    bool open = false;
    // Adds a line across the neck of the condyle; it is independent of the stage.
    bool fracture = false;
    bool pseudoDisc = false;
};

struct Picture {
    std::string file;        // 8.3 name
    std::string description; // the catalogue's text
    std::string text;        // the description text beside it ("" for none)
    // Called by main when the picture is written, so building the list of libraries draws nothing
    // yet.
    std::function<QImage()> draw;
};

struct Library {
    std::string folder; // below the image folder
    bool comparable;    // names carry the folder
    std::vector<Picture> pictures;
};

// Picks the colour of one part for the chosen look. The two slice looks take plain grey levels
// from 0 to 255. The last return is reached only by a value outside the enumeration.
QColor Shade(Look look, const QColor& diagram, int tomogram, int mri, const QColor& section) {
    switch (look) {
    case Look::Diagram: return diagram;
    case Look::Tomogram: return QColor(tomogram, tomogram, tomogram);
    case Look::Mri: return QColor(mri, mri, mri);
    case Look::Section: return section;
    }
    return diagram;
}

// Writes into a strip 26 pixels high that ends 8 pixels above the lower edge. It sets its own font
// and pen, so it does not matter what the drawing before it left in the painter.
void Caption(QPainter& painter, const QString& text, const QColor& color) {
    QFont font(QStringLiteral("Sans Serif"));
    font.setPixelSize(16);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QRectF(12, kHeight - 34, kWidth - 24, 26), Qt::AlignLeft | Qt::AlignVCenter, text);
}

// The joint in a sagittal section: fossa and eminence, condyle, disc.
QImage DrawJoint(const Joint& joint, Look look, const QString& caption) {
    // A new QImage holds undefined pixels, so the fill below has to cover all of it.
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ground = Shade(look, QColor(250, 250, 246), 24, 40, QColor(120, 44, 40));
    painter.fillRect(image.rect(), ground);
    // Only the section has a shaded ground; the gradient runs from light at the centre to the flat
    // colour at the rim and covers the first fill.
    if (look == Look::Section) {
        QRadialGradient flesh(QPointF(240, 180), 260);
        flesh.setColorAt(0.0, QColor(196, 96, 86));
        flesh.setColorAt(1.0, QColor(120, 44, 40));
        painter.fillRect(image.rect(), flesh);
    }

    // The temporal bone: the fossa and, in front of it (left), the eminence.
    QPainterPath temporal;
    // The outline encloses everything from the upper picture edge down to the bone's surface. The
    // fossa is the hollow whose highest point is at (280, 80), the eminence the bulge that comes
    // down to (150, 150).
    temporal.moveTo(0, 0);
    temporal.lineTo(0, 120);
    temporal.cubicTo(60, 120, 110, 150, 150, 150);
    temporal.cubicTo(200, 150, 220, 80, 280, 80);
    temporal.cubicTo(340, 80, 370, 130, 400, 150);
    temporal.lineTo(480, 150);
    temporal.lineTo(480, 0);
    temporal.closeSubpath();
    const QColor bone = Shade(look, QColor(236, 222, 190), 230, 70, QColor(240, 232, 214));
    // This pen and brush also draw the condyle and its spur, so the bones match; the pen holds
    // until the fracture or the disc replaces it.
    painter.setPen(QPen(Shade(look, QColor(120, 100, 70), 250, 20, QColor(200, 190, 170)), 2));
    painter.setBrush(bone);
    painter.drawPath(temporal);

    // The condyle: in the fossa when closed, on the eminence when open.
    const double wear = joint.stage >= 4 ? (joint.stage == 5 ? 22.0 : 12.0) : 0.0;
    // The closed head sits below the deepest point of the fossa, the open one further left and
    // lower, under the eminence.
    const QPointF head = joint.open ? QPointF(170, 190) : QPointF(280, 134);
    QPainterPath condyle;
    // The neck runs 200 pixels down from the head; in the open position that is y 390, below the
    // picture, where it is cut off.
    condyle.moveTo(head.x() - 44, head.y() + 200);
    condyle.lineTo(head.x() - 40, head.y() + 30);
    condyle.cubicTo(head.x() - 40, head.y() - 30 + wear, head.x() + 40, head.y() - 30 + wear, head.x() + 40,
                    head.y() + 30);
    condyle.lineTo(head.x() + 44, head.y() + 200);
    condyle.closeSubpath();
    painter.setBrush(bone);
    painter.drawPath(condyle);
    if (joint.stage == 5) {
        // An osteophyte at the front of the worn condyle.
        QPolygonF spur;
        // The front of the joint is on the left, so the spur points towards smaller x. Two of its
        // corners lie at the condyle's front edge and join it to the bone.
        spur << QPointF(head.x() - 40, head.y() + 20) << QPointF(head.x() - 62, head.y() + 8)
             << QPointF(head.x() - 38, head.y() + 36);
        painter.drawPolygon(spur);
    }
    if (joint.fracture) {
        // Drawn after the condyle so that it lies on top. The line is a little wider than the neck
        // at both ends, which makes the break run right through.
        painter.setPen(QPen(Shade(look, QColor(200, 30, 30), 10, 200, QColor(60, 0, 0)), 4));
        painter.drawLine(QPointF(head.x() - 46, head.y() + 70), QPointF(head.x() + 46, head.y() + 40));
    }

    // The disc: a dark biconcave band over the condyle, or in front of it.
    const double forward = joint.stage == 0 ? 0.0 : 18.0 * std::min(joint.stage, 3);
    // Also true for the normal joint, whose disc stays on the condyle throughout.
    const bool reduced = joint.open && joint.stage <= 2;
    // Closed, the disc slides forward and down along the slope: stage 0 puts it at (280, 118),
    // stage 1 at (247.6, 127), stage 3 at (182.8, 145). Open, a reduced disc sits above the head
    // at (170, 190), and one that did not reduce is left in front of it at x 130.
    QPointF disc = joint.open ? QPointF(reduced ? 170 : 130, reduced ? 150 : 170)
                              : QPointF(280 - forward * 1.8, 118 + forward * 0.5);
    const QColor discColor = Shade(look, QColor(60, 110, 190), 90, 12, QColor(235, 235, 225));
    // Without this the disc would get the outline of the bone or the thick line of the fracture.
    painter.setPen(Qt::NoPen);
    painter.setBrush(discColor);
    const double thickness = joint.stage >= 3 ? 20.0 : 12.0;
    // The two sizes are radii, so a thickness of 12 draws a disc 24 pixels high. The disc gets
    // shorter as it moves forward, from a half-width of 44 down to 27.8, and thicker from stage 3
    // on.
    painter.drawEllipse(disc, 44.0 - forward * 0.3, thickness);
    if (joint.stage >= 4) {
        // The perforation.
        painter.setBrush(bone);
        // The hole is painted over the disc in the colour of the bone, so it must come after it.
        // At these stages it is 20 pixels wide and 28 high.
        painter.drawEllipse(disc, 10, thickness * 0.7);
    }
    if (joint.pseudoDisc) {
        // Retrodiscal tissue thickened into a pseudo-disc behind the condyle.
        painter.setBrush(Shade(look, QColor(150, 90, 180), 120, 30, QColor(230, 200, 190)));
        // Behind means to the right of the head, on the side away from the displaced disc.
        painter.drawEllipse(QPointF(head.x() + 40, head.y() - 14), 26, 10);
    }

    if (look == Look::Tomogram || look == Look::Mri) {
        // The painter has to let go of the image before it is replaced. Scaling down to 160 by 120
        // and back up loses the fine detail, which gives the blur.
        painter.end();
        // The blur and grain of a slice image.
        image = image.scaled(kWidth / 3, kHeight / 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                    .scaled(kWidth, kHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // The seed depends only on the joint, so each run of the build gives the same grain. An
        // open stage 2 starts from 12345 + 15. The look is not part of it: a tomogram and an MRI
        // of the same joint share their grain.
        unsigned state = 12345u + static_cast<unsigned>(joint.stage * 7 + (joint.open ? 1 : 0));
        for (int y = 0; y < kHeight; ++y) {
            // Reading a line as QRgb values relies on the image having 32 bits per pixel.
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < kWidth; ++x) {
                // A linear congruential step; unsigned overflow wraps round by definition and is
                // part of the method.
                state = state * 1103515245u + 12345u;
                // Takes the upper bits, which vary better than the lowest ones in such a
                // generator, and maps them to -10 to 10.
                const int grain = static_cast<int>((state >> 16) % 21) - 10;
                // The clamp matters at the bright bone edges: 250 plus a grain of 10 would be 260
                // and is held at 255.
                const int value = std::clamp(qGray(line[x]) + grain, 0, 255);
                line[x] = qRgb(value, value, value);
            }
        }
        // Starts afresh on the new image, with the painter's settings back at their defaults. The
        // caption is written only now, so it stays sharp and free of grain.
        painter.begin(&image);
    }
    Caption(painter, caption, look == Look::Diagram ? QColor(20, 40, 80) : QColor(255, 255, 255));
    return image;
}

// A plain picture: a caption over a ground, drawn on by `body`.
QImage DrawPlain(const QColor& ground, const QString& caption, const std::function<void(QPainter&)>& body) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(ground);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The body may leave any pen or brush behind. The caption follows it and is therefore never
    // covered by the drawing.
    body(painter);
    Caption(painter, caption, QColor(20, 40, 80));
    return image;
}

void Headset(QPainter& painter) {
    painter.setPen(QPen(QColor(90, 90, 100), 10, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from the right. Starting at 20
    // and spanning 140 degrees ends at 160, so the band is symmetrical over the head.
    painter.drawArc(QRectF(110, 40, 260, 240), 20 * 16, 140 * 16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(30, 90, 160));
    painter.drawRoundedRect(QRectF(100, 120, 40, 70), 8, 8);
    painter.drawRoundedRect(QRectF(340, 120, 40, 70), 8, 8);
    painter.setBrush(QColor(200, 60, 50));
    painter.drawEllipse(QPointF(240, 250), 22, 12); // the magnet on the lower incisors
}

void Electrodes(QPainter& painter) {
    painter.setPen(QPen(QColor(60, 60, 60), 3));
    for (int i = 0; i < 4; ++i) {
        const double x = 90 + i * 90;
        painter.setBrush(QColor(230, 230, 230));
        painter.drawEllipse(QPointF(x, 130), 28, 28);
        painter.setBrush(QColor(190, 160, 60));
        painter.drawEllipse(QPointF(x, 130), 9, 9);
        // The lead starts at the lower rim of the electrode, 130 + 28 = 158, and ends inside the
        // area of the plug, which is drawn afterwards and hides the four ends.
        painter.drawLine(QPointF(x, 158), QPointF(240, 280));
    }
    painter.setBrush(QColor(40, 40, 44));
    painter.drawRoundedRect(QRectF(190, 270, 100, 40), 6, 6);
}

void InterfaceBox(QPainter& painter) {
    painter.setPen(QPen(QColor(40, 40, 44), 2));
    painter.setBrush(QColor(70, 74, 82));
    painter.drawRoundedRect(QRectF(60, 120, 200, 110), 10, 10);
    painter.setBrush(QColor(80, 220, 120));
    painter.drawEllipse(QPointF(90, 150), 7, 7);
    painter.setBrush(QColor(30, 30, 34));
    painter.drawRect(QRectF(300, 80, 140, 100));
    painter.setBrush(QColor(20, 60, 40));
    painter.drawRect(QRectF(310, 90, 120, 80));
    painter.setPen(QPen(QColor(60, 60, 66), 4));
    // The cable joins the right edge of the box, 60 + 200 = 260, to the left edge of the screen at
    // 300.
    painter.drawLine(QPointF(260, 175), QPointF(300, 150));
}

// A head in profile with the chewing muscles shaded.
void Muscles(QPainter& painter, bool temporalis, bool masseter, bool neck) {
    // The face looks to the left, as the joint pictures do. The last curve returns to the starting
    // point, which closes the outline.
    QPainterPath head;
    head.moveTo(300, 40);
    head.cubicTo(180, 30, 120, 110, 130, 190);
    head.cubicTo(120, 220, 110, 240, 130, 250);
    head.cubicTo(150, 280, 190, 300, 230, 300);
    head.lineTo(250, 330);
    head.lineTo(360, 330);
    head.cubicTo(380, 250, 400, 150, 380, 100);
    head.cubicTo(370, 60, 340, 42, 300, 40);
    painter.setPen(QPen(QColor(140, 100, 80), 2));
    painter.setBrush(QColor(240, 205, 180));
    painter.drawPath(head);
    painter.setPen(Qt::NoPen);
    if (temporalis) {
        // The muscles are partly transparent, so the head shows through. Each flag adds its own
        // shape, and several can be set together, as the picture of the chewing muscles does.
        painter.setBrush(QColor(190, 50, 50, 200));
        painter.drawEllipse(QPointF(290, 120), 60, 45);
    }
    if (masseter) {
        painter.setBrush(QColor(170, 30, 40, 220));
        QPolygonF muscle;
        muscle << QPointF(250, 180) << QPointF(300, 180) << QPointF(310, 270) << QPointF(240, 280);
        painter.drawPolygon(muscle);
    }
    if (neck) {
        painter.setBrush(QColor(200, 80, 60, 200));
        QPolygonF muscle;
        muscle << QPointF(320, 230) << QPointF(345, 230) << QPointF(300, 330) << QPointF(272, 330);
        painter.drawPolygon(muscle);
    }
}

// Axes and a recording across them.
void Graph(QPainter& painter, const QColor& color, const std::function<double(double)>& shape) {
    painter.setPen(QPen(QColor(120, 120, 120), 1));
    painter.drawLine(40, 40, 40, 300);
    painter.drawLine(40, 170, 450, 170);
    // The marks are 41 pixels apart, so the eleventh falls exactly on the end of the axis: 40 + 10
    // * 41 = 450.
    for (int x = 40; x <= 450; x += 41) {
        painter.drawLine(x, 166, x, 174);
    }
    QPainterPath path;
    for (int i = 0; i <= 400; ++i) {
        const double t = i / 400.0;
        // The shape gets t from 0 to 1, one sample per pixel, and should return values between
        // about -1 and 1. The sign is reversed because y grows downwards: 1 is drawn at y 60, 0 on
        // the axis at 170 and -1 at 280.
        const QPointF point(45 + i, 170 - 110 * shape(t));
        if (i == 0) {
            path.moveTo(point);
        } else {
            path.lineTo(point);
        }
    }
    painter.setPen(QPen(color, 2));
    painter.drawPath(path);
}

// The frontal path of the incisor point on opening.
void MotionPath(QPainter& painter, double deviation) {
    // The dashed midline is the reference against which the deviation is seen.
    painter.setPen(QPen(QColor(150, 150, 150), 1, Qt::DashLine));
    painter.drawLine(240, 30, 240, 310);
    QPainterPath path;
    for (int i = 0; i <= 100; ++i) {
        const double t = i / 100.0;
        // The deviation is in pixels, negative to the left. The sine is zero at both ends, so the
        // path starts and finishes on the midline and is furthest away half way down: -60 gives x
        // 180 at y 170.
        const QPointF point(240 + deviation * std::sin(t * kPi), 40 + 260 * t);
        if (i == 0) {
            path.moveTo(point);
        } else {
            path.lineTo(point);
        }
    }
    painter.setPen(QPen(QColor(200, 40, 40), 3));
    painter.drawPath(path);
}

// Builds the whole list in the order in which main writes it. Every picture holds a function that
// draws it later, so the entries must own or outlive whatever that function uses.
std::vector<Library> Libraries() {
    using P = Picture;
    // Turns the parameters of a joint into a drawing function with the order stage, open, look,
    // caption; fracture and pseudo-disc are the exceptions and default to off.
    const auto joint = [](int stage, bool open, Look look, const char* caption, bool fracture = false,
                          bool pseudo = false) {
        // The copy of caption is only a pointer. That is enough because the callers pass string
        // literals, which last as long as the program; a temporary string's characters would be
        // gone by the time of drawing.
        return [=] { return DrawJoint(Joint{stage, open, fracture, pseudo}, look, QString::fromLatin1(caption)); };
    };
    const auto plain = [](QColor ground, const char* caption, std::function<void(QPainter&)> body) {
        // Keeps copies of the ground and the body, since the parameters are gone when the picture
        // is drawn.
        return [=] { return DrawPlain(ground, QString::fromLatin1(caption), body); };
    };
    const QColor paper(250, 250, 246);
    std::vector<Library> libraries = {
        {"EQUIP", false,
         {P{"HEADSET.JPG", "Jaw tracker headset", "The headset carries the sensor arrays on both sides of the face; "
                                                  "a small magnet on the lower incisors is tracked in three dimensions.",
            plain(paper, "Jaw tracker headset", Headset)},
          P{"EMGELEC.JPG", "Surface EMG electrodes", "Bipolar surface electrodes over the masseter and anterior "
                                                     "temporalis muscles of both sides.",
            plain(paper, "Surface EMG electrodes", Electrodes)},
          P{"INTERFCE.JPG", "Acquisition interface", "", plain(paper, "Acquisition interface", InterfaceBox)}}},
        {"MUSCLES", false,
         {P{"TEMPORAL.JPG", "Temporalis", "", plain(paper, "Temporalis", [](QPainter& p) { Muscles(p, true, false, false); })},
          P{"MASSETER.JPG", "Masseter", "The masseter elevates the mandible; its activity is recorded over its belly.",
            plain(paper, "Masseter", [](QPainter& p) { Muscles(p, false, true, false); })},
          P{"SCM.JPG", "Sternocleidomastoid", "",
            plain(paper, "Sternocleidomastoid", [](QPainter& p) { Muscles(p, false, false, true); })}}},
        {"STAGE0N", false,
         {P{"NORMCLSD.JPG", "Normal joint, closed", "The disc lies between the condyle and the posterior slope of "
                                                    "the eminence.",
            joint(0, false, Look::Diagram, "Normal joint, closed")},
          P{"NORMOPEN.JPG", "Normal joint, open", "", joint(0, true, Look::Diagram, "Normal joint, open")}}},
        {"STAGE0D", false,
         {P{"DYNCLSD.JPG", "Closed position", "", joint(0, false, Look::Diagram, "Closed position")},
          P{"DYNOPEN.JPG", "Full opening", "On opening the condyle rotates and translates forward onto the "
                                           "eminence, carrying the disc with it.",
            joint(0, true, Look::Diagram, "Full opening")}}},
        {"STAGE1", false,
         {P{"ST1CLSD.JPG", "Stage I, closed", "Early disc displacement with reduction: the disc lies slightly "
                                              "forward in the closed position.",
            joint(1, false, Look::Diagram, "Stage I, closed")},
          P{"ST1OPEN.JPG", "Stage I, open", "", joint(1, true, Look::Diagram, "Stage I, open")}}},
        {"STAGE2", false,
         {P{"ST2CLSD.JPG", "Stage II, closed", "", joint(2, false, Look::Diagram, "Stage II, closed")},
          P{"ST2OPEN.JPG", "Stage II, open (reduced)", "The displaced disc reduces on opening with a click.",
            joint(2, true, Look::Diagram, "Stage II, open (reduced)")}}},
        {"STAGE3", false,
         {P{"ST3CLSD.JPG", "Stage III, closed", "", joint(3, false, Look::Diagram, "Stage III, closed")},
          P{"ST3OPEN.JPG", "Stage III, open (not reduced)", "The disc stays in front of the condyle on opening; "
                                                            "opening is limited.",
            joint(3, true, Look::Diagram, "Stage III, open (not reduced)")}}},
        {"STAGE4", false,
         {P{"ST4CLSD.JPG", "Stage IV, closed", "Chronic displacement without reduction; early changes of the "
                                               "condyle and a perforated disc.",
            joint(4, false, Look::Diagram, "Stage IV, closed")},
          P{"ST4OPEN.JPG", "Stage IV, open", "", joint(4, true, Look::Diagram, "Stage IV, open")}}},
        {"STAGE5D", false,
         {P{"DJDCLSD.JPG", "Degenerative joint disease", "Flattened condyle with an anterior osteophyte.",
            joint(5, false, Look::Diagram, "Degenerative joint disease")},
          P{"DJDTOMO.JPG", "Degenerative joint, tomogram", "", joint(5, false, Look::Tomogram, "Degenerative joint, tomogram")}}},
        {"STAGE5P", false,
         {P{"PERFSECT.JPG", "Perforated disc, section", "", joint(5, false, Look::Section, "Perforated disc, section")},
          P{"PERFOPEN.JPG", "Perforated disc, open", "", joint(5, true, Look::Section, "Perforated disc, open")}}},
        {"TRAUMA", false,
         {P{"FRACTURE.JPG", "Condylar neck fracture", "A fracture line across the condylar neck after a blow "
                                                      "to the chin.",
            joint(0, false, Look::Diagram, "Condylar neck fracture", true)},
          P{"FRACTOMO.JPG", "Fracture, tomogram", "", joint(0, false, Look::Tomogram, "Fracture, tomogram", true)}}},
        {"ANATOMY", false,
         {P{"ANATSAG.JPG", "Sagittal anatomy", "", joint(0, false, Look::Section, "Sagittal anatomy")},
          P{"ANATMUSC.JPG", "Muscles of mastication", "",
            plain(paper, "Muscles of mastication", [](QPainter& p) { Muscles(p, true, true, false); })}}},
        {"GRAPHS", false,
         {P{"OPENCLOS.JPG", "Opening and closing", "Vertical jaw position over three open-close cycles.",
            plain(paper, "Opening and closing",
                  [](QPainter& p) { Graph(p, QColor(30, 90, 200), [](double t) { return 0.8 * std::sin(t * 6 * kPi); }); })},
          P{"CLENCH.JPG", "EMG of a clench", "",
            plain(paper, "EMG of a clench", [](QPainter& p) {
                Graph(p, QColor(200, 60, 40), [](double t) {
                    // The middle 40 percent of the trace is ten times as strong as the rest: peaks
                    // of at most 88 pixels against 8.8.
                    const double burst = (t > 0.3 && t < 0.7) ? 1.0 : 0.1;
                    // The sine advances 2.25 radians from one sample to the next, so neighbouring
                    // points jump up and down and the line looks like raw muscle activity rather
                    // than a wave.
                    return 0.8 * burst * std::sin(t * 900) * std::cos(t * 377);
                });
            })}}},
        {"PSEUDO", false,
         {P{"PSEUDO1.JPG", "Pseudo-disc, closed", "Adapted retrodiscal tissue takes the place of the displaced disc.",
            joint(3, false, Look::Diagram, "Pseudo-disc, closed", false, true)},
          P{"PSEUDO2.JPG", "Pseudo-disc, MRI", "", joint(3, false, Look::Mri, "Pseudo-disc, MRI", false, true)}}},
        {"TOMOS", false,
         {P{"TOMONORM.JPG", "Normal joint, tomogram", "", joint(0, false, Look::Tomogram, "Normal joint, tomogram")},
          P{"TOMOOPEN.JPG", "Open joint, tomogram", "", joint(0, true, Look::Tomogram, "Open joint, tomogram")}}},
        {"MOTION", false,
         {P{"STRAIGHT.JPG", "Straight opening", "", plain(paper, "Straight opening", [](QPainter& p) { MotionPath(p, 0); })},
          P{"DEFLECT.JPG", "Deflection to the left", "The path deviates to the side of a joint whose disc does "
                                                    "not reduce.",
            plain(paper, "Deflection to the left", [](QPainter& p) { MotionPath(p, -60); })}}},
        // Comparable views: every picture opens at once, tiled.
        {"CMPDIAG", true,
         {P{"DIAG0.JPG", "Diagram: normal", "", joint(0, false, Look::Diagram, "Diagram: normal")},
          P{"DIAG2.JPG", "Diagram: stage II", "", joint(2, false, Look::Diagram, "Diagram: stage II")},
          P{"DIAG3.JPG", "Diagram: stage III", "", joint(3, false, Look::Diagram, "Diagram: stage III")},
          P{"DIAG5.JPG", "Diagram: stage V", "", joint(5, false, Look::Diagram, "Diagram: stage V")}}},
        {"CMPTOMO", true,
         {P{"TOMO0.JPG", "Tomogram: normal", "", joint(0, false, Look::Tomogram, "Tomogram: normal")},
          P{"TOMO3.JPG", "Tomogram: stage III", "", joint(3, false, Look::Tomogram, "Tomogram: stage III")},
          P{"TOMO5.JPG", "Tomogram: stage V", "", joint(5, false, Look::Tomogram, "Tomogram: stage V")}}},
        {"CMPMRI", true,
         {P{"MRI0.JPG", "MRI: normal", "", joint(0, false, Look::Mri, "MRI: normal")},
          P{"MRI2.JPG", "MRI: stage II", "", joint(2, false, Look::Mri, "MRI: stage II")},
          P{"MRI3.JPG", "MRI: stage III", "", joint(3, false, Look::Mri, "MRI: stage III")}}},
        {"CMPANAT", true,
         {P{"SECT0.JPG", "Section: normal", "", joint(0, false, Look::Section, "Section: normal")},
          P{"SECT3.JPG", "Section: stage III", "", joint(3, false, Look::Section, "Section: stage III")},
          P{"SECT5.JPG", "Section: stage V", "", joint(5, false, Look::Section, "Section: stage V")}}},
    };
    // Adds one comparable library per stage that sets the normal joint beside it: CMPSTG3, for
    // example, holds STAGE0.JPG and STAGE3.JPG. The normal picture is written again into each of
    // the five folders.
    for (int stage = 1; stage <= 5; ++stage) {
        const std::string n = std::to_string(stage);
        // Indexed by the stage itself, so 4 gives IV; the loop starts at 1 and does not read the
        // first entry.
        static const char* const kNames[] = {"", "I", "II", "III", "IV", "V"};
        const std::string roman = kNames[stage];
        const std::string caption0 = "Stage 0";
        const std::string captionN = "Stage " + roman;
        libraries.push_back({"CMPSTG" + n, true,
                             {P{"STAGE0.JPG", "Stage 0", "",
                                [caption0] { return DrawJoint(Joint{}, Look::Diagram, QString::fromStdString(caption0)); }},
                              P{"STAGE" + n + ".JPG", captionN, "", [stage, captionN] {
                                    // Stage and caption are captured by value because they belong
                                    // to one pass of the loop and the drawing happens long after
                                    // it.
                                    return DrawJoint(Joint{stage, false, false, false}, Look::Diagram,
                                                     QString::fromStdString(captionN));
                                }}}});
    }
    return libraries;
}

// Replaces an existing file; the folder must already be there. A failed open needs no test of its
// own, since writing to such a stream does nothing and its state still reports the failure at the
// end.
bool WriteFile(const std::filesystem::path& path, const void* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

// HEADSET.JPG gives HEADSET. A name without a dot comes back whole, because rfind then returns
// npos and substr takes everything.
std::string StemOf(const std::string& file) {
    return file.substr(0, file.rfind('.'));
}

} // namespace

// Returns 2 for a wrong call, 1 at the first picture, text or catalogue that cannot be written and
// 0 when all are done. What was written before a failure stays on disk.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_reference_images <image folder>\n");
        return 2;
    }
    // Has to exist before the first picture, because Qt needs the application object to draw text
    // with fonts.
    QGuiApplication app(argc, argv);
    const std::filesystem::path root(argv[1]);
    for (const Library& library : Libraries()) {
        const std::filesystem::path folder = root / library.folder;
        // A folder that already exists is not an error, so the tool can be run again over its own
        // output.
        std::filesystem::create_directories(folder);
        // Written with CRLF line ends, as the libraries always were.
        std::string catalogue;
        for (const Picture& picture : library.pictures) {
            const std::vector<BYTE> jpeg = calyra::JpegBytes(picture.draw(), 85);
            // An empty result means that the picture could not be encoded and is handled like a
            // failed write, so no empty picture file is left for the program.
            if (jpeg.empty() || !WriteFile(folder / picture.file, jpeg.data(), jpeg.size())) {
                std::fprintf(stderr, "make_reference_images: cannot write %s\n", (folder / picture.file).c_str());
                return 1;
            }
            // The text file stands beside the picture under the same stem, HEADSET.TXT's name
            // being written with a lower-case ending, as HEADSET.txt. A picture without a text
            // gets no such file.
            if (!picture.text.empty() &&
                !WriteFile(folder / (StemOf(picture.file) + ".txt"), picture.text.data(), picture.text.size())) {
                return 1;
            }
            const std::string name = library.comparable ? library.folder + "/" + picture.file : picture.file;
            // A line is the name, a blank and the description: "HEADSET.JPG Jaw tracker headset",
            // or "CMPDIAG/DIAG0.JPG Diagram: normal" for a comparable library. The file names
            // contain no blanks, so the first one ends the name.
            catalogue += name + " " + picture.description + "\r\n";
        }
        // The catalogue is written last, after every picture it names has reached the folder.
        if (!WriteFile(folder / "images.txt", catalogue.data(), catalogue.size())) {
            return 1;
        }
    }
    return 0;
}
