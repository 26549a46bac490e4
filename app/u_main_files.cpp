// Upscaling the picture and saving it.
#include "app/pngexport.h"
#include "app/u_controls.h"
#include "app/u_main.h"
#include "capture/rawfile.h"
#include "decode/frame.h"
#include "decode/pixel.h"
#include "image/u_paintbox.h"

#include <QDir>
#include <QFileDialog>
#include <QImageWriter>

void TfrmMain::Button1Click() {
    const int w = MyCanvas->width(), h = MyCanvas->height();
    imgsrc->resize(w, h);
    imgsrc->ClearPicture();
    Image1->ClearPicture();
    {
        // What the view shows, previews included.
        Bitmap shown;
        shown.SetSize(w, h);
        shown.GetCanvas().CopyRect(QRect(0, 0, w, h), MyCanvas->Image(), QRect(0, 0, w, h));
        imgsrc->GetCanvas().Draw(0, 0, shown.Image());
        Geo.ScreenHeight = 480;
        Geo.ScreenWidth = 800;
        Image1->GetCanvas().StretchDraw(QRect(0, 0, 800, 480), imgsrc->Picture());
    }
    // From here on the former picture is gone. The new bitmap has its own canvas, so the line
    // colour is applied again.
    ScreenBitmap = std::make_unique<Bitmap>();
    ApplyLineColor();
    SizeView(800, 480);
    ScreenBitmap->SetSize(800, 480);
    ScreenBitmap->GetCanvas().FillRect(0, 0, 800, 480);
    ScreenBitmap->GetCanvas().CopyRect(QRect(0, 0, 800, 480), Image1->Picture(), QRect(0, 0, 800, 480));
    const QString bmp = QDir::current().filePath(QStringLiteral("t.bmp"));
    QImageWriter writer(bmp, "bmp");
    // The scaled picture is already in place by now, so a failed write costs the file t.bmp but
    // not the picture.
    if (!writer.write(ScreenBitmap->Image())) {
        MyCanvasPaint(); // the picture stays in view while the user reads why the copy failed
        throw PanelError(QStringLiteral("Cannot write \"%1\":\n%2")
                             .arg(QDir::toNativeSeparators(bmp), writer.errorString()));
    }
    MyCanvasPaint();
}

// Geometry and a new picture are set up before the dialog opens. Cancelling therefore does not
// stop the method: PlaceDump then decodes and paints whatever DumpBytes holds. An exception from
// loading skips PlaceDump.
void TfrmMain::OpenDlgClick() {
    applyRawGeometry(Geo, DumpBytes, PixelColors);
    CreateScreenBitmap();
    Open->setDirectory(QDir::current());
    if (Open->exec() == QDialog::Accepted && !Open->selectedFiles().isEmpty())
        loadRawCapture(Open->selectedFiles().constFirst(), DumpBytes); // an unusable file ends here
    PlaceDump();
}

// Decodes DumpBytes into PixelColors, then paints those into both the picture and the view's
// image. ScreenBitmap is dereferenced without a test, so it must exist before the call, and Geo
// must already describe the dump.
void TfrmMain::PlaceDump() {
    const DeviceModel model = rgHardware->ItemIndex();
    DecodeDump(model, Geo.PixelCount, DumpBytes, PixelColors);
    PaintDump(model, Geo.ScreenWidth, Geo.ScreenHeight, PixelColors, ReorderedColors, ScreenBitmap->Image(),
              &MyCanvas->EditImage());
    MyCanvasPaint();
}

void TfrmMain::btnSaveClick() {
    if (!ScreenBitmap)
        return;
    // The dialog object is reused from one save to the next, so folder, filter and suggested name
    // are set afresh each time.
    Save->setDirectory(QDir::current());
    Save->selectNameFilter(Save->nameFilters().value(0));
    Save->selectFile(DefaultSaveName(QDateTime::currentDateTime(), QLocale::system()));
    if (Save->exec() != QDialog::Accepted || Save->selectedFiles().isEmpty())
        return;
    const QString fileName = Save->selectedFiles().constFirst();
    Bitmap copy;
    copy.SetSize(ScreenBitmap->Width(), ScreenBitmap->Height());
    const QRect all(0, 0, copy.Width(), copy.Height());
    copy.GetCanvas().CopyRect(all, ScreenBitmap->Image(), all);
    // The view is redrawn whether or not saving works; a failure is then passed on to the caller.
    try {
        SaveBitmapAsPng(copy.Image(), fileName);
    } catch (...) {
        RedrawView();
        throw;
    }
    RedrawView();
}
