#include "gui/wx/SettingsProperties.h"

#include "core/diag/Exception.h"
#include "core/diag/Logger.h"
#include "gui/wx/App.h"

#include <exception>

namespace quor {

namespace {

ISettings& appSettings()
{
    gui::wx::App* app = gui::wx::App::instance();
    if (!app)
        throw InternalException(L"App pointer invalid");
    return app->settings();
}

} // namespace

void SettingsProperties::add(std::shared_ptr<SettingsProperty> property)
{
    m_properties.push_back(std::move(property));
}

void SettingsProperties::addLambda(const String& key, std::function<Variant()> getter,
                                   std::function<void(const Variant&)> setter)
{
    m_properties.push_back(std::make_shared<SettingsPropertyLambda>(key, std::move(getter), std::move(setter)));
}

void SettingsProperties::load(const ISettings& settings) const
{
    for (const std::shared_ptr<SettingsProperty>& property : m_properties) {
        try {
            property->load(settings);
        } catch (const std::exception& e) {
            if (logging::Logger* logger = logging::globalLogger())
                logger->log(logging::Level::Warning, "Settings value of \"", property->key(),
                            "\" cannot be applied and is ignored: ", e.what());
        }
    }
}

void SettingsProperties::save(ISettings& settings) const
{
    for (const std::shared_ptr<SettingsProperty>& property : m_properties)
        property->save(settings);
}

void SettingsProperties::loadFromAppSettings() const
{
    load(appSettings());
}

void SettingsProperties::saveToAppSettings() const
{
    save(appSettings());
}

} // namespace quor
