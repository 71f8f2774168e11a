#pragma once
// Saved views in the File menu ("load", "load default", "save as..",
// "save default"), the view restored at start-up and the last view saved at
// close.
#include <QObject>
#include <functional>

#include "platform/info_sink.h"
#include "platform/ui/feature.h"
#include "display/ui/layer.h"

namespace korvantis::display {
struct ViewState;
}  // namespace korvantis::display
namespace korvantis::intake {
struct ReceiverLocation;
}  // namespace korvantis::intake

namespace korvantis::display::ui {

class MapFeature;

class SavedViewsFeature : public QObject, public Feature {
    Q_OBJECT
public:
    // startWithLast: "position on startup" is "last".
    SavedViewsFeature(MapFeature& map, ViewState& view, ReceiverLocation& receiver, InfoSink& info,
                      std::function<bool()> startWithLast);

    void Build(MainFrame& frame) override;
    void AddSteps(ProgramSteps& steps) override;

    enum Kind { DefaultView = 0, LastView = 1, AskForFile = 9 };
    static QString FileOf(Kind kind);   // the default and the last view's file
    void SavePosition(Kind kind);
    void LoadPosition(Kind kind);
    // Same with a file chosen already (the dialog's answer).
    void SaveTo(const QString& file);
    bool LoadFrom(const QString& file, bool reportMissing);

    // The file dialog (tests answer it): save or open; empty for Cancel.
    std::function<QString(bool save)> AskFile;

private:
    void Failed(const QString& what, const QString& file, const QString& reason = QString());
    MapFeature& map_;
    ViewState& view_;
    InfoSink& info_;
    ReceiverLocation& receiver_;
    std::function<bool()> startWithLast_;
    MainFrame* frame_ = nullptr;
    bool restored_ = false;
    // The pictures as they were last read from or written to a file, so an
    // unchanged one is not encoded again.
    qint64 tilesKey_ = 0, terrainKey_ = 0;
    QString tilesFile_, terrainFile_;
};

}  // namespace korvantis::display::ui
