#pragma once

// Buttons of the record navigator, in their order on the bar.
enum class TNavigateBtn { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh };

inline constexpr int kNavigateButtonCount = 10;
