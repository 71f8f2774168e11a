#include "aircraftdata/ui/aircraft_data_feature.h"

#include "platform/programdir.h"
#include "platform/ui/message_box.h"

void AircraftDataFeature::AddSteps(ProgramSteps& steps)
{
    steps.OnStart(StartStep::DataFiles, [this] { LoadDataFiles(); });
}

void AircraftDataFeature::LoadDataFiles()
{
    ReloadDatabase();
    InstallCountryFile(ProgramDir());
    countries_.LoadCountryFile(*this);
}

void AircraftDataFeature::ReloadDatabase()
{
    database_.LoadBoth(*this);
}

void AircraftDataFeature::Warn(const QString& text)
{
    ShowMessageBox(MsgKind::Warning, QString(), text);
}
