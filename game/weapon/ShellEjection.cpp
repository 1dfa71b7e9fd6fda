#include "game/weapon/ShellEjection.h"

void ShellEjection::InitializeShell() { alive_ = true; }
void ShellEjection::on_update() {}
void ShellEjection::register_type(eng::TypeRegistry& reg) { reg.add<ShellEjection>("ShellEjection"); }
