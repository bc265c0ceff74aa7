#pragma once

namespace ZavNS {

enum class ZavStatus : int { NOT_INIT = 0, INITING = 1, ZAV_OPEN = 2, ZAV_CLOSE = 3 };

// Carried with every pop rule; the host's screens choose their own presentation from it.
enum class PopStyle : int { levitate = 0, flying = 1, direct = 2 };

enum class PickCondition : int { ad = 0, direct = 1 };

enum class CenterCanvasType : int { AmountTarget = 0, MulitTarget = 1 };

enum class ZAV_LANGUAGE : int { en = 0, zh = 1 };

}  // namespace ZavNS
