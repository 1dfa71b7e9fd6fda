// Registers the services module's components (AdsHandler, HouseAdView, TestAds) with their
// content fields and button operations.
#pragma once

namespace eng {
class TypeRegistry;
}

void register_services_types(eng::TypeRegistry& reg);
