/*
 * Registers loading of the aircraft database and country table for the DataFiles start step,
 * passing itself to both loaders as the DataFileHost that reports problems through warning message
 * boxes.
 */
#include "aircraftdata/ui/aircraft_data_feature.h"

#include "platform/programdir.h"
#include "platform/ui/message_box.h"

namespace korvantis::aircraftdata::ui {

AircraftDataFeature::AircraftDataFeature(AircraftDatabase& database, CountryTable& countries, InfoSink& info)
    : DataFileHost(info), database_(database), countries_(countries)
{
}

void AircraftDataFeature::AddSteps(ProgramSteps& steps)
{
    steps.OnStart(StartStep::DataFiles, [this] { LoadDataFiles(); });
}

void AircraftDataFeature::LoadDataFiles()
{
    ReloadDatabase();
    // The country file is installed before the country table loads it, so these two calls must
    // stay in this order.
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

}  // namespace korvantis::aircraftdata::ui
