#include "game/player/SmoothMouseLook.h"

#include "engine/core/engine.h"
#include "engine/input/input_service.h"
#include "engine/ui/ui_service.h"
#include "game/player/CameraControl.h"
#include "game/player/ControlSettings.h"
#include "game/player/FPSPlayer.h"
#include "game/player/InputControl.h"
#include "game/state/saved_prefs.h"

#include <algorithm>
#include <cmath>

eng::Handle<SmoothMouseLook> SmoothMouseLook::instance;

namespace {
// However the limits are set, the written pitch stays short of straight up or down, where
// the view would flip over.
constexpr float kPitchHardLimit = 89.5f; // degrees
} // namespace

float SmoothMouseLook::ClampAngle(float angle, float min, float max) {
    angle = std::fmod(angle, 360.0f);
    return std::clamp(angle, min, max);
}

void SmoothMouseLook::on_create() {
    instance = this;
    eng::Node* self = node();
    // The main camera's CameraControl names the player root; this may sit on the camera or
    // on the object carrying it.
    CameraControl* cam = self->get_component_in_children<CameraControl>(true);
    if (!cam) cam = self->get_component_in_parent<CameraControl>();
    if (cam && cam->playerObj) playerObj = cam->playerObj;
    if (eng::Node* p = playerObj.get()) InputComponent = p->get_component<InputControl>();
    myTransform = self;
    if (eng::Node* parent = self->parent()) {
        const eng::Vec3 e = parent->local_euler_angles();
        originalRotation = eng::quat_from_euler({e.x, e.y, 0});
    }
    sensitivityAmt = sensitivity;
    m_CharacterTargetRot = self->local_rotation();
}

void SmoothMouseLook::on_destroy() {
    if (instance.get() == this) instance.reset();
}

void SmoothMouseLook::on_update() {
    eng::Engine& eng = engine();
    eng::InputService* in = eng.service<eng::InputService>();
    const float padY = in ? in->virtual_axis("Mouse Y") : 0;
    const float padX = in ? in->virtual_axis("Mouse X") : 0;
    const eng::Time& t = time();
    if (t.time_scale == 0 || t.smooth_delta == 0) return;
    const float ts = t.time_scale;

    if (!InputComponent) {
        if (eng::Node* p = playerObj.get()) InputComponent = p->get_component<InputControl>();
        if (!InputComponent) InputComponent = InputControl::instance;
    }
    const InputControl* ic = InputComponent.get();
    const float lookX = ic ? ic->lookX : 0;
    const float lookY = ic ? ic->lookY : 0;

    const float previousYaw = rotationX;
    horizontalDelta = rotationX;
    if (!dzAiming) rotationX += lookX * sensitivityAmt * ts;

    if (maximumY - lookY * sensitivityAmt * ts < recoilY) {
        rotationY += recoilY;
        recoilY = 0;
    }
    if (maximumX - lookX * sensitivityAmt * ts < recoilX) {
        rotationX += recoilX;
        recoilX = 0;
    }

    rotationX = ClampAngle(rotationX, minimumX, maximumX);
    rotationY = ClampAngle(rotationY, minimumY - recoilY, maximumY - recoilY);
    inputY = rotationY + recoilY;
    xQuaternion = eng::angle_axis(rotationX + recoilX, eng::kUp);
    yQuaternion = eng::angle_axis(rotationY + recoilY, -eng::kRight);
    horizontalDelta = eng::delta_angle(previousYaw, rotationX);

    if (thirdPerson) return;

    const ControlSettings settings = ControlSettings::load(saved::game_prefs(eng));
    const FPSPlayer* player = FPSPlayer::instance.get();
    const bool scoped = player && player->zoomed;
    const float scale = scoped ? settings.scopeSensitivity : settings.lookSensitivity;
    const float flipY = settings.invertY ? -1.0f : 1.0f;

    float dx = padX * XSensitivity;
    float dy = padY * YSensitivity;
    // The desktop mouse, unless it is held down on the screen's controls as a finger (then
    // the touch pad or a button owns it, and turning here too would count the drag twice).
    if (in) {
        eng::UiService* ui = eng.service<eng::UiService>();
        const bool mouse_is_finger = ui && ui->touch_owner(-1) != nullptr;
        if (!mouse_is_finger) {
            // The touch sensitivities switch between 0.04 and 0.02 for the scope; the mouse
            // follows the same ratio.
            const float ratioX = XSensitivity > 0 ? std::min(XSensitivity / 0.04f, 1.0f) : 0;
            const float ratioY = YSensitivity > 0 ? std::min(YSensitivity / 0.04f, 1.0f) : 0;
            dx += in->device_axis_raw("Mouse X") * mouseDegreesPerUnit * ratioX;
            dy += in->device_axis_raw("Mouse Y") * mouseDegreesPerUnit * ratioY;
        }
    }
    dx *= scale;
    dy *= scale * flipY;

    eng::Node* self = node();
    rotationX = self->local_euler_angles().y + dx;
    rotationY += dy;
    // The pitch is clamped before it is written: the view never tips past the limits, not
    // even for the one frame the recoil fold would take to pull it back.
    const float lo = std::max(minimumY - recoilY, -kPitchHardLimit);
    const float hi = std::min(maximumY - recoilY, kPitchHardLimit);
    rotationY = std::clamp(rotationY, std::min(lo, hi), hi);
    self->set_local_euler_angles({-rotationY, rotationX, 0});
}
