// The directions of parameter space that a spectrum hardly determines.
#include "fitting/fit_advice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "fitting/fit_session.h"
#include "fitting/fit_texts.h"

namespace velamor::fitting {

namespace {

// A parameter takes a real part in a direction when its component carries
// at least this share of the direction's length squared.
constexpr double kPartnerShare = 0.1;
constexpr int kJacobiSweeps = 60;

// The curvature matrix alpha = J^T W J over the free parameters (index),
// from the model's derivatives at the points.
int Curvature(const FitModel* model, const double* x, const double* weights, int n, int index[8],
              double alpha[8][8]) {
  int m = 0;
  for (int k = 0; k < model->count && k < ML_FIT_MAX_PARAMETERS; ++k)
    if (model->free_flags[k] != 0) index[m++] = k;
  for (int j = 0; j < 8; ++j)
    for (int k = 0; k < 8; ++k) alpha[j][k] = 0.0;
  double parameters[ML_FIT_MAX_PARAMETERS];
  std::memcpy(parameters, model->parameters, sizeof parameters);
  for (int i = 0; i < n; ++i) {
    if (weights != nullptr && !(weights[i] > 0.0)) continue;
    const double w = weights != nullptr ? weights[i] : 1.0;
    double d[ML_FIT_MAX_PARAMETERS] = {};
    ml_fit_derivatives(model->code, parameters, d, model->count, x[i]);
    for (int j = 0; j < m; ++j)
      for (int k = 0; k <= j; ++k) alpha[j][k] += w * d[index[j]] * d[index[k]];
  }
  for (int j = 0; j < m; ++j)
    for (int k = j + 1; k < m; ++k) alpha[j][k] = alpha[k][j];
  return m;
}

// The free parameter (index into `index`) with the largest component of
// the column `c` of `vectors` that is not yet named, and the one after it.
void Leading(const double vectors[8][8], int c, int m, const int* index, const std::vector<int>& named, int* first,
             int* second) {
  *first = *second = -1;
  double big = -1.0, next = -1.0;
  for (int k = 0; k < m; ++k) {
    if (std::find(named.begin(), named.end(), index[k]) != named.end()) continue;
    const double v = std::fabs(vectors[k][c]);
    if (v > big) {
      next = big;
      *second = *first;
      big = v;
      *first = k;
    } else if (v > next) {
      next = v;
      *second = k;
    }
  }
  if (*second >= 0 && !(next * next >= kPartnerShare)) *second = -1;
}

// What goes before the i-th of `count` names in a list: nothing, ", " or
// " and " before the last.
std::wstring Separator(size_t i, size_t count) {
  if (i == 0) return {};
  return i + 1 == count ? L" and " : L", ";
}

}  // namespace

void SymmetricEigen(const double a[8][8], int m, double values[8], double vectors[8][8]) {
  double s[8][8];
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) {
      s[i][j] = i < m && j < m ? a[i][j] : 0.0;
      vectors[i][j] = i == j ? 1.0 : 0.0;
    }
  for (int sweep = 0; sweep < kJacobiSweeps; ++sweep) {
    double off = 0.0, diag = 0.0;
    for (int i = 0; i < m; ++i) {
      diag += s[i][i] * s[i][i];
      for (int j = i + 1; j < m; ++j) off += s[i][j] * s[i][j];
    }
    if (!(off > 1e-36 * diag)) break;
    for (int p = 0; p < m; ++p)
      for (int q = p + 1; q < m; ++q) {
        if (s[p][q] == 0.0) continue;
        // The rotation that zeroes s[p][q].
        const double theta = (s[q][q] - s[p][p]) / (2.0 * s[p][q]);
        const double t = (theta >= 0.0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
        const double c = 1.0 / std::sqrt(t * t + 1.0), sn = t * c;
        for (int k = 0; k < m; ++k) {
          const double kp = s[k][p], kq = s[k][q];
          s[k][p] = c * kp - sn * kq;
          s[k][q] = sn * kp + c * kq;
        }
        for (int k = 0; k < m; ++k) {
          const double pk = s[p][k], qk = s[q][k];
          s[p][k] = c * pk - sn * qk;
          s[q][k] = sn * pk + c * qk;
        }
        for (int k = 0; k < m; ++k) {
          const double kp = vectors[k][p], kq = vectors[k][q];
          vectors[k][p] = c * kp - sn * kq;
          vectors[k][q] = sn * kp + c * kq;
        }
      }
  }
  // Ascending order, the vectors with their values.
  int order[8];
  for (int i = 0; i < m; ++i) {
    // Insertion by value: at most eight.
    int at = i;
    while (at > 0 && s[order[at - 1]][order[at - 1]] > s[i][i]) {
      order[at] = order[at - 1];
      --at;
    }
    order[at] = i;
  }
  double sorted[8][8];
  for (int c = 0; c < m; ++c) {
    values[c] = s[order[c]][order[c]];
    for (int k = 0; k < m; ++k) sorted[k][c] = vectors[k][order[c]];
  }
  for (int k = 0; k < m; ++k)
    for (int c = 0; c < m; ++c) vectors[k][c] = sorted[k][c];
}

Undetermined HardlyDetermined(const FitModel* model, const double* x, const double* weights, int n) {
  Undetermined u;
  if (model == nullptr || x == nullptr || model->count < 1 || model->count > ML_FIT_MAX_PARAMETERS) return u;
  int index[8];
  double alpha[8][8];
  const int m = Curvature(model, x, weights, n, index, alpha);
  if (m == 0) return u;
  // A parameter the model does not depend on at all is a direction of its
  // own; the others are normalised by their curvature.
  int seen[8], count = 0;
  for (int k = 0; k < m; ++k) {
    if (alpha[k][k] > 0.0 && std::isfinite(alpha[k][k])) {
      seen[count++] = k;
    } else if (static_cast<int>(u.names.size()) < kAdviceDirections) {
      u.names.push_back(index[k]);
      u.partners.push_back(-1);
      u.eigenvalues.push_back(0.0);
    }
  }
  double a[8][8] = {};
  for (int i = 0; i < count; ++i)
    for (int j = 0; j < count; ++j)
      a[i][j] = alpha[seen[i]][seen[j]] / (std::sqrt(alpha[seen[i]][seen[i]]) * std::sqrt(alpha[seen[j]][seen[j]]));
  double values[8] = {}, vectors[8][8];
  SymmetricEigen(a, count, values, vectors);
  u.smallest = count < m ? 0.0 : values[0];
  int seen_index[8];
  for (int i = 0; i < count; ++i) seen_index[i] = index[seen[i]];
  for (int c = 0; c < count && static_cast<int>(u.names.size()) < kAdviceDirections; ++c) {
    if (!(values[c] < kHardlyDeterminedEigenvalue)) break;
    std::vector<int> named = u.names;
    named.insert(named.end(), u.partners.begin(), u.partners.end());
    int first = -1, second = -1;
    Leading(vectors, c, count, seen_index, named, &first, &second);
    if (first < 0) continue;
    u.names.push_back(seen_index[first]);
    u.partners.push_back(second >= 0 ? seen_index[second] : -1);
    u.eigenvalues.push_back(values[c]);
  }
  return u;
}

std::vector<Fix> FixesAfterFit(const FitModel* model, const std::vector<int>& hardly, const double* guessed) {
  std::vector<Fix> fixes;
  if (model == nullptr || guessed == nullptr) return fixes;
  const double* p = model->parameters;
  // Only a free parameter is asked to be fixed: one held already stays as
  // the user holds it.
  auto is_free = [&](int k) { return model->free_flags[k] != 0; };
  const bool c1_out = is_free(ML_PAR_C1) && !ParameterInRange(ML_PAR_C1, p[ML_PAR_C1]);
  for (int k = 0; k < ML_FIT_MAX_PARAMETERS; ++k) {
    if (!is_free(k)) continue;
    const bool named = std::find(hardly.begin(), hardly.end(), k) != hardly.end();
    const bool out = !ParameterInRange(k, p[k]);
    // Without C1 the model does not see Tau1: the branch goes to 0 whole.
    const bool with_c1 = k == ML_PAR_TAU1 && c1_out;
    if (!named && !out && !with_c1) continue;
    double value = p[k];
    if (with_c1 || (out && (k == ML_PAR_R || k == ML_PAR_L || k == ML_PAR_C1))) {
      value = 0.0;
    } else if (out) {
      value = HeldToRange(k, guessed[k]);
    }
    fixes.push_back({k, value, named});
  }
  int free_count = 0;
  for (int k = 0; k < std::clamp(model->count, 0, ML_FIT_MAX_PARAMETERS); ++k)
    if (is_free(k)) ++free_count;
  if (static_cast<int>(fixes.size()) < free_count) return fixes;
  // Followed, the line would leave nothing to fit. What is only hardly
  // determined stays free; where nothing else is named, the best
  // determined of those (the last of `hardly`) does.
  auto only_hardly = [&](const Fix& f) { return f.hardly && ParameterInRange(f.parameter, p[f.parameter]) &&
                                                !(f.parameter == ML_PAR_TAU1 && c1_out); };
  std::vector<Fix> needed;
  for (const Fix& f : fixes)
    if (!only_hardly(f)) needed.push_back(f);
  if (needed.empty() && fixes.size() > 1) {
    int kept_free = -1;
    for (int k : hardly)
      if (std::any_of(fixes.begin(), fixes.end(), [&](const Fix& f) { return f.parameter == k; })) kept_free = k;
    for (const Fix& f : fixes)
      if (f.parameter != kept_free) needed.push_back(f);
    return needed;
  }
  if (!needed.empty() && needed.size() < fixes.size()) return needed;
  // What must change is all that is free: each is to be given a start
  // value in its range instead of being fixed.
  if (needed.empty()) needed = fixes;
  for (Fix& f : needed) {
    f.value = HeldToRange(f.parameter, guessed[f.parameter]);
    f.start = true;
  }
  return needed;
}

std::wstring FixLine(const std::vector<Fix>& fixes, MathContext* ctx) {
  if (fixes.empty()) return {};
  if (fixes.front().start) {
    std::wstring text = kStartHead;
    for (size_t i = 0; i < fixes.size(); ++i)
      text += Separator(i, fixes.size()) + kParameterNames[fixes[i].parameter] + kStartValue +
              PageNumberText(fixes[i].value, ctx);
    return text + (fixes.size() == 1 ? kStartOne : kStartMore);
  }
  std::wstring text = kFixHead;
  int hardly_count = 0;
  for (size_t i = 0; i < fixes.size(); ++i) {
    text += Separator(i, fixes.size());
    text += std::wstring(kParameterNames[fixes[i].parameter]) + kFixAt + PageNumberText(fixes[i].value, ctx);
    if (fixes[i].hardly) ++hardly_count;
  }
  if (hardly_count > 0) {
    text += kFixHardly;
    int i = 0;
    for (const Fix& f : fixes) {
      if (!f.hardly) continue;
      text += Separator(i++, hardly_count) + kParameterNames[f.parameter];
    }
    text += L")";
  }
  text += fixes.size() == 1 ? kFixOne : kFixMore;
  return text;
}

}  // namespace velamor::fitting
