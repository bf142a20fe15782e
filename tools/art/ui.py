def generate(out, only=None):
    pass
