/*
 * Each shortcut wraps one component's getter and setter in lambdas and passes them, with the
 * target and the duration, to To, ToVec2 or ToColor. The lambdas hold a raw pointer, so they may
 * run only while the component lives, which is why its guard goes along as the first argument.
 */
#include "engine/ui/UiTweens.h"

#include "engine/render/SpriteRenderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Scrollbar.h"

namespace eng::Tweens {

Tween DoAnchorPos(RectTransform& rect, Vec2 to, float seconds) {
    RectTransform* r = &rect;
    return ToVec2(rect.GetGuard(), [r] { return r->AnchoredPosition(); }, [r](Vec2 v) { r->SetAnchoredPosition(v); },
                  to, seconds);
}

Tween DoFade(CanvasGroup& group, float to, float seconds) {
    CanvasGroup* g = &group;
    return To(group.GetGuard(), [g] { return g->Alpha(); }, [g](float a) { g->SetAlpha(a); }, to, seconds);
}

Tween DoColor(Graphic& graphic, Color to, float seconds) {
    Graphic* g = &graphic;
    return ToColor(graphic.GetGuard(), [g] { return g->Color(); }, [g](Color c) { g->SetColor(c); }, to, seconds);
}

Tween DoFade(Graphic& graphic, float to, float seconds) {
    Graphic* g = &graphic;
    return To(
        graphic.GetGuard(), [g] { return g->Color().a; },
        [g](float a) {
            // The colour is read afresh on each write, so red, green and blue changed meanwhile
            // survive: (1, 0.5, 0, 1) with a = 0.25 becomes (1, 0.5, 0, 0.25).
            Color c = g->Color();
            c.a = a;
            g->SetColor(c);
        },
        to, seconds);
}

Tween DoColor(SpriteRenderer& sprite, Color to, float seconds) {
    SpriteRenderer* s = &sprite;
    return ToColor(sprite.GetGuard(), [s] { return s->Color(); }, [s](Color c) { s->SetColor(c); }, to, seconds);
}

Tween DoScrollSize(Scrollbar& bar, float to, float seconds) {
    Scrollbar* b = &bar;
    return To(bar.GetGuard(), [b] { return b->Size(); }, [b](float v) { b->SetSize(v); }, to, seconds);
}

}  // namespace eng::Tweens
