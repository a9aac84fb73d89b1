# Sprite drawing for the gym atlas. 375 reference px per world unit.
import os
S = 375.0
INK = "#2E3A59"
W = 6  # outline px

def px(u): return round(u * S, 1)

def svg(w, h, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w:g}" height="{h:g}" viewBox="0 0 {w:g} {h:g}">\n'
            + "\n".join("  " + b for b in body) + "\n</svg>\n")

def g(tx, ty, items):
    return [f'<g transform="translate({tx:g},{ty:g})">'] + ["  " + i for i in items] + ["</g>"]

def st(fill, stroke=INK, sw=W, extra=""):
    s = f'fill="{fill}"'
    if stroke:
        s += f' stroke="{stroke}" stroke-width="{sw}" stroke-linejoin="round" stroke-linecap="round"'
    return s + extra

def capsule(wpx, lpx, fill, shade=None):
    """Vertical limb: canvas wide wpx+2m, tall lpx+2m; rounded fully."""
    m = W
    cw, ch = wpx + 2 * m, lpx + 2 * m
    body = [f'<rect x="{m}" y="{m}" width="{wpx:g}" height="{lpx:g}" rx="{wpx/2:g}" {st(fill)}/>']
    if shade:
        body.append(f'<rect x="{m+wpx*0.58:g}" y="{m+wpx*0.35:g}" width="{wpx*0.22:g}" height="{lpx-wpx*0.7:g}" rx="{wpx*0.11:g}" fill="{shade}"/>')
    return svg(cw, ch, body)

def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)
