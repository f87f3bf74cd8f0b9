/*
 * Keeps a pool of small square images under the object and throws them outward from its centre,
 * moving, shrinking and fading them by hand. Switching the object on starts a burst, which fills
 * the pool if needed and relaunches its squares. Update then ages them until they are hidden, and
 * may start the next burst. An active square is a live spark, for the count and the update alike.
 */
#include "content/scenes/ChispasUI.h"

#include <cmath>
#include <string>

#include "platform/engine/Time.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/RectTransform.h"

namespace game {

using platform::Vector2;

int ChispasUI::Vivas() const {
    int n = 0;
    for (const Chispa& c : chispas_)
        if (const platform::Image* i = c.imagen.Get(); i && i->gameObject()->activeSelf()) ++n;
    return n;
}

void ChispasUI::OnEnable() {
    rafagas = 0;
    Rafaga();
}

void ChispasUI::OnDisable() {
    for (Chispa& c : chispas_)
        if (platform::Image* i = c.imagen.Get()) i->gameObject()->SetActive(false);
}

void ChispasUI::Rafaga() {
    // Objects are made on first use and reused by later bursts; if `cuenta` drops, the extra ones
    // stay in the pool and are not relaunched.
    while (static_cast<int>(chispas_.size()) < cuenta) {
        platform::GameObject* o =
            platform::GameObject::Create("Chispa" + std::to_string(chispas_.size()), gameObject());
        platform::RectTransform* rt = platform::RectTransform::Of(o);
        rt->anchorMin = rt->anchorMax = rt->pivot = {0.5f, 0.5f};
        auto* img = o->AddComponent<platform::Image>();
        img->raycastTarget = false;
        chispas_.push_back({img, {}, 0});
    }
    // Evenly round the circle, each turned a little by the shared generator.
    for (int k = 0; k < cuenta; ++k) {
        Chispa& c = chispas_[static_cast<size_t>(k)];
        platform::Image* img = c.imagen.Get();
        if (!img) continue;
        // With 12 sparks a slot is 30 degrees and the random turn at most 18, so neighbours stay
        // about 12 or more apart.
        const float a = (static_cast<float>(k) + platform::ParticleSystem::Random01() * 0.6f) * 6.2831853f /
                        static_cast<float>(cuenta);
        c.direccion = {std::cos(a), std::sin(a)};
        c.edad = 0;
        platform::RectTransform* rt = platform::RectTransform::Of(img->gameObject());
        rt->anchoredPosition = {0, 0};
        rt->sizeDelta = {tamano, tamano};
        img->color = color;
        img->gameObject()->SetActive(true);
    }
    desdeRafaga_ = 0;
    ++rafagas;
}

void ChispasUI::Update() {
    const float dt = platform::Time::unscaledDeltaTime();
    desdeRafaga_ += dt;
    for (Chispa& c : chispas_) {
        platform::Image* img = c.imagen.Get();
        if (!img || !img->gameObject()->activeSelf()) continue;
        c.edad += dt;
        // Tested before the division below, so a `vida` of 0 hides the spark instead of dividing
        // by zero.
        if (c.edad >= vida) {
            img->gameObject()->SetActive(false);
            continue;
        }
        const float t = c.edad / vida;
        platform::RectTransform* rt = platform::RectTransform::Of(img->gameObject());
        // Fast out, slowing down, shrinking and fading as it goes.
        const float d = velocidad * vida * (1 - (1 - t) * (1 - t)) / 2;
        // With the default values a spark is 58.5 units out at half its life and ends at 78.
        rt->anchoredPosition = {c.direccion.x * d, c.direccion.y * d};
        const float s = tamano * (1 - 0.6f * t);
        rt->sizeDelta = {s, s};
        img->color = {color.r, color.g, color.b, color.a * (1 - t)};
    }
    // A `repetir` shorter than `vida` restarts sparks still in flight, since the bursts share one
    // pool.
    if (repetir > 0 && desdeRafaga_ >= repetir) Rafaga();
}

}  // namespace game
