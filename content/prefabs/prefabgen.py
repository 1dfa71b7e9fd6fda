"""Small helpers shared by the prefab generators: a node and a mesh renderer in the content's
JSON form, with positions and rotations rounded so regenerated files stay stable."""


def node(name, pos=None, rot=None, tag=None, layer=None, comps=None, children=None, active=None, scale=None):
    n = {"name": name}
    if tag:
        n["tag"] = tag
    if layer is not None:
        n["layer"] = layer
    if active is not None:
        n["active"] = active
    if pos:
        n["position"] = [round(v, 4) for v in pos]
    if rot:
        n["rotation"] = [round(v, 3) for v in rot]
    if scale:
        n["scale"] = scale
    if comps:
        n["components"] = comps
    if children:
        n["children"] = children
    return n


def mesh(kind, color, **kw):
    m = {"type": "MeshRenderer", "mesh": kind, "color": color}
    for k, v in kw.items():
        m[k] = [round(x, 4) for x in v] if isinstance(v, (list, tuple)) else v
    return m
